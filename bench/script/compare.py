a = 1.5
b = 7
c = 0
for i in range(10000000):
    if a < b:
        c = c + 1.0
print(c)

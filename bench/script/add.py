s = 0
for i in range(10000000):
    s = s + 1.0
print(s)

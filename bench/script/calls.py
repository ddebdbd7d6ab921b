import sys

sys.setrecursionlimit(5000)


def depth(n):
    if n == 0:
        return 0
    return depth(n - 1) + 1.0


s = 0
for i in range(1000):
    s = s + depth(1000)
print(s)

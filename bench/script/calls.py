# A function 1,000 calls deep, 1,000 times. Prints the result, then the
# work's CPU time on this thread in microseconds (start-up not counted).
import sys
import time

sys.setrecursionlimit(5000)


def depth(n):
    if n == 0:
        return 0
    return depth(n - 1) + 1.0


def work():
    s = 0
    for i in range(1000):
        s = s + depth(1000)
    return s


start = time.thread_time()
print(work())
print(round((time.thread_time() - start) * 1e6))

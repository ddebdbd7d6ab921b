# 10,000,000 compares of a real with an integer, each taken branch adding a
# real onto a local; the loop inside a function as a Python user writes it.
# Prints the result, then the work's CPU time on this thread in
# microseconds (start-up not counted).
import time


def work():
    a = 1.5
    b = 7
    c = 0
    for i in range(10000000):
        if a < b:
            c = c + 1.0
    return c


start = time.thread_time()
print(work())
print(round((time.thread_time() - start) * 1e6))

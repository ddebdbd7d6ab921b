# 10,000,000 additions of a real onto a local, the loop inside a function
# as a Python user writes it (locals, not module-level dictionary lookups).
# Prints the result, then the work's CPU time on this thread in
# microseconds (start-up not counted), as the runner's game prints its own.
import time


def work():
    s = 0
    for i in range(10000000):
        s = s + 1.0
    return s


start = time.thread_time()
print(work())
print(round((time.thread_time() - start) * 1e6))

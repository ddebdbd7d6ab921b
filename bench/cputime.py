#!/usr/bin/env python3
"""Runs a command and prints the processor time it used, user and system
of all its threads, in microseconds, on a line of its own after the
command's output. The compare scripts use it where a program cannot time
its own work in CPU time: the runner's figure is then its CPU time for a
program less its CPU time for the same game with no work (bench/*/empty.json),
so start-up is not counted and other programs on a shared machine do not
stretch the figure as they stretch wall time.

    bench/cputime.py COMMAND [ARGUMENT...]
"""
import resource
import subprocess
import sys

status = subprocess.run(sys.argv[1:]).returncode
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
sys.stdout.flush()
print(round((usage.ru_utime + usage.ru_stime) * 1e6))
sys.exit(status)

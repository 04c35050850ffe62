#!/usr/bin/python3
"""Keeps CPUs busy, as other work on a shared machine does, for the end-to-end tests run
under load (loaded_runs.py):

    burn.py WORKERS SECONDS

starts WORKERS processes that spin at the normal priority, on the CPUs this process may
use (taskset chooses them), and ends them all after SECONDS at the latest, on SIGTERM or
SIGINT, or when the process that started it dies.
"""
import ctypes
import os
import signal
import sys
import time


def end_with_parent():
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def spin(deadline):
    while time.monotonic() < deadline:
        for _ in range(100000):
            pass


def main():
    if len(sys.argv) != 3 or not sys.argv[1].isdigit() or not sys.argv[2].isdigit():
        print("usage: burn.py WORKERS SECONDS", file=sys.stderr)
        return 2
    workers, seconds = int(sys.argv[1]), int(sys.argv[2])
    end_with_parent()
    deadline = time.monotonic() + seconds
    children = []
    for _ in range(workers):
        pid = os.fork()
        if pid == 0:
            end_with_parent()  # this burner's parent is the process that waits below
            spin(deadline)
            os._exit(0)
        children.append(pid)

    def end(*_):
        for child in children:
            try:
                os.kill(child, signal.SIGTERM)
            except ProcessLookupError:
                pass
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, end)
    print(f"burning: {workers} workers for at most {seconds} s", flush=True)
    for child in children:
        while True:
            try:
                os.waitpid(child, 0)
                break
            except InterruptedError:
                pass
    return 0

if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Runs a command on a busy machine: beside it, LOOPS processes that spin on a core each and
one that takes 0.25-2 GiB of memory (every page written), holds it a moment and gives it
back, over and over. They end when the command ends, or after --seconds at most; the
command's exit status is the script's.

    python3 scripts/busy-machine.py --loops 8 -- ctest -j 8 --output-on-failure
"""
import argparse
import mmap
import os
import random
import signal
import subprocess
import sys
import time


def spin(deadline):
    while time.monotonic() < deadline:
        pass


def churn(deadline, low, high):
    page = mmap.PAGESIZE
    while time.monotonic() < deadline:
        size = random.randint(low, high) // page * page
        block = mmap.mmap(-1, size)
        for offset in range(0, size, page):
            block[offset] = 1
        time.sleep(random.uniform(0.2, 2.0))
        block.close()
        time.sleep(random.uniform(0.1, 1.0))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--loops", type=int, default=8, help="busy loops (8)")
    parser.add_argument("--low-mib", type=int, default=256, help="least memory a churn round takes (256)")
    parser.add_argument("--high-mib", type=int, default=2048, help="most memory a churn round takes (2048)")
    parser.add_argument("--seconds", type=float, default=4 * 3600, help="the longest the load runs (4 h)")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command")
    deadline = time.monotonic() + args.seconds
    helpers = []
    for _ in range(args.loops):
        pid = os.fork()
        if pid == 0:
            spin(deadline)
            os._exit(0)
        helpers.append(pid)
    pid = os.fork()
    if pid == 0:
        churn(deadline, args.low_mib << 20, args.high_mib << 20)
        os._exit(0)
    helpers.append(pid)
    try:
        status = subprocess.call(command)
    finally:
        for pid in helpers:
            os.kill(pid, signal.SIGTERM)
        for pid in helpers:
            os.waitpid(pid, 0)
    sys.exit(status)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Keeps a /proc/stat look-alike file with a load of a known shape.

   fake_stat.py FILE [CPUS] [PROFILE]

Every 100 ms the counters of each cpu advance by the ticks of that moment's load (USER_HZ 100),
and the whole file is rewritten in place with one pwrite: its length never changes, so a reader
that keeps the file open and re-reads it from offset 0 sees whole samples. The load is the same
for every reader, so all of them show the same changing numbers. PROFILE:
  steady  (default) a triangle wave, 2% -> 25% -> 2% over 20 s
  sweep   stairs of one percent a second, 0% -> 100% -> 0% over 200 s, so that a reader at 1 s
          or 0.5 s shows every reading from 0 to 100
Runs until killed.
"""
import os
import sys
import time

path = sys.argv[1]
cpus = int(sys.argv[2]) if len(sys.argv) > 2 else 2
profile = sys.argv[3] if len(sys.argv) > 3 else "steady"
STEP = 0.1          # seconds between rewrites
HZ = 100            # clock ticks a second, as /proc/stat counts them
PERIOD = 20.0       # seconds for one 2 -> 25 -> 2 cycle
SWEEP = 200         # seconds for one 0 -> 100 -> 0 sweep


def steady_at(t):
    phase = (t % PERIOD) / PERIOD
    tri = 1 - abs(2 * phase - 1)  # 0 -> 1 -> 0
    return 0.02 + 0.23 * tri


def sweep_at(t):
    second = int(t) % SWEEP
    return (second if second <= SWEEP // 2 else SWEEP - second) / 100.0


if profile not in ("steady", "sweep"):
    sys.exit("unknown profile %s (steady, sweep)" % profile)
load_at = sweep_at if profile == "sweep" else steady_at


# user nice system idle iowait irq softirq steal guest guest_nice, per cpu, as floats
counters = [[1000.0, 0.0, 500.0, 100000.0, 10.0, 0.0, 5.0, 0.0, 0.0, 0.0] for _ in range(cpus)]


def render():
    def line(name, values):
        return name + " " + " ".join("%012d" % int(v) for v in values) + "\n"
    total = [sum(c[i] for c in counters) for i in range(10)]
    text = line("cpu ", total)
    for n, c in enumerate(counters):
        text += line("cpu%d" % n, c)
    text += "intr 000000000000\nctxt 000000000000\nbtime 1700000000\n"
    text += "processes 000000001000\nprocs_running 1\nprocs_blocked 0\n"
    text += "softirq 000000000000\n"
    return text.encode()


fd = os.open(path, os.O_RDWR | os.O_CREAT, 0o644)
os.ftruncate(fd, 0)
os.pwrite(fd, render(), 0)
start = time.monotonic()
next_at = start
while True:
    next_at += STEP
    delay = next_at - time.monotonic()
    if delay > 0:
        time.sleep(delay)
    busy = load_at(time.monotonic() - start) * HZ * STEP
    for c in counters:
        c[0] += busy * 0.7
        c[2] += busy * 0.3
        c[3] += HZ * STEP - busy
    os.pwrite(fd, render(), 0)

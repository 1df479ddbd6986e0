#!/usr/bin/env python3
"""Measures commands for bench/transcode.sh.

  measure.py run CMD...         "wall cpu maxrss_kb" of CMD (and its children)
  measure.py threads CMD...     as run, then "name=cpu_s ..." per thread name,
                                sampled from /proc every 20 ms
  measure.py sink FEED... -- CMD...
                                runs FEED | CMD; "wall cpu maxrss_kb" of CMD alone
"""
import os
import subprocess
import sys
import time

TICK = os.sysconf("SC_CLK_TCK")


def cpu_of(ru):
    return ru.ru_utime + ru.ru_stime


def thread_times(pid):
    """{tid: (name, cpu seconds)} of a running process."""
    out = {}
    base = f"/proc/{pid}/task"
    try:
        tids = os.listdir(base)
    except OSError:
        return out
    for tid in tids:
        try:
            with open(f"{base}/{tid}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        fields = stat[stat.rindex(")") + 2:].split()
        out[tid] = (name, (int(fields[11]) + int(fields[12])) / TICK)
    return out


def run(argv, by_thread=False):
    start = time.monotonic()
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seen = {}
    while by_thread:
        pid, status, ru = os.wait4(proc.pid, os.WNOHANG)
        if pid:
            break
        for tid, (name, cpu) in thread_times(proc.pid).items():
            seen[tid] = (name, max(cpu, seen.get(tid, (name, 0.0))[1]))
        time.sleep(0.02)
    err = proc.stderr.read()
    if not by_thread:
        _, status, ru = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.stderr.write(err.decode(errors="replace"))
        sys.exit(code if code > 0 else 1)
    print(f"{wall:.3f} {cpu_of(ru):.3f} {ru.ru_maxrss}")
    if by_thread:
        names = {}
        for name, cpu in seen.values():
            names[name] = names.get(name, 0.0) + cpu
        print(" ".join(f"{n}={c:.2f}" for n, c in sorted(names.items())))


def sink(feed, argv):
    start = time.monotonic()
    first = subprocess.Popen(feed, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    second = subprocess.Popen(argv, stdin=first.stdout, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
    first.stdout.close()
    err = second.stderr.read()
    _, status, ru = os.wait4(second.pid, 0)
    first.wait()
    wall = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.stderr.write(err.decode(errors="replace"))
        sys.exit(1)
    print(f"{wall:.3f} {cpu_of(ru):.3f} {ru.ru_maxrss}")


def main():
    mode, args = sys.argv[1], sys.argv[2:]
    if mode == "run":
        run(args)
    elif mode == "threads":
        run(args, by_thread=True)
    elif mode == "sink":
        cut = args.index("--")
        sink(args[:cut], args[cut + 1:])
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()

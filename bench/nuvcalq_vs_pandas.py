#!/usr/bin/python3
"""Reading a CSV of 10^6 rows x 10 numeric columns (about 150 MB) and describing it:
`nuvcalq describe` against pandas' read_csv + describe (Debian's python3-pandas) on the
same file. Each side runs as its own process, timed by the wall clock; its peak resident
memory comes from the kernel (wait4). Prints both times, the ratio, and nuvcalq's peak
memory against the size of the data as doubles.

Usage: /usr/bin/python3 bench/nuvcalq_vs_pandas.py NUVCALQ [CSV] [--rows N] [--repeat R]
Without CSV the file is generated (seeded) in a temporary folder and removed afterwards."""
import argparse
import os
import subprocess
import sys
import tempfile
import time

import numpy as np


def timed(cmd):
    start = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(cmd)}")
    return elapsed, usage.ru_maxrss * 1024


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("nuvcalq")
    ap.add_argument("csv", nargs="?")
    ap.add_argument("--rows", type=int, default=1_000_000)
    ap.add_argument("--repeat", type=int, default=3)
    a = ap.parse_args()
    tmp = None
    path = a.csv
    if path is None:
        tmp = tempfile.TemporaryDirectory()
        path = os.path.join(tmp.name, "bench.csv")
        rng = np.random.default_rng(20261213)
        data = rng.normal(size=(a.rows, 10)) * np.array([1, 10, 100, 1e3, 0.1, 5, 50, 2e4, 3, 7])
        header = ",".join(f"c{i}" for i in range(1, 11))
        np.savetxt(path, data, delimiter=",", header=header, comments="", fmt="%.10g")
    size = os.path.getsize(path)
    rows = sum(1 for _ in open(path, "rb")) - 1
    pandas = [sys.executable, "-c",
              "import sys, pandas as pd; print(pd.read_csv(sys.argv[1]).describe())", path]
    ours = [a.nuvcalq, "describe", "--quiet", path]
    best = {}
    for name, cmd in (("nuvcalq", ours), ("pandas", pandas)):
        runs = [timed(cmd) for _ in range(a.repeat)]
        best[name] = min(runs)
        print(f"{name:8s} best of {a.repeat}: {best[name][0]:.2f} s, peak memory {best[name][1] / 2**20:.0f} MiB")
    doubles = rows * 10 * 8
    print(f"file {size / 1e6:.0f} MB, {rows} rows x 10 columns ({doubles / 2**20:.0f} MiB as doubles)")
    print(f"time nuvcalq / pandas: {best['nuvcalq'][0] / best['pandas'][0]:.2f}")
    print(f"peak memory of nuvcalq / data as doubles: {best['nuvcalq'][1] / doubles:.2f}")
    if tmp:
        tmp.cleanup()


if __name__ == "__main__":
    main()

"""Times SciPy's hierarchical clustering for the speed table.

Usage: scipy_linkage.py DATAFILE METHOD ROUNDS
DATAFILE holds one object per line (whitespace-separated variables). Prints the
least thread CPU time in seconds of linkage(X, METHOD) (which computes the
Euclidean distances itself) over ROUNDS runs.
"""
import sys
import time

import numpy as np
from scipy.cluster.hierarchy import linkage


def main():
    data = np.loadtxt(sys.argv[1], ndmin=2)
    method = sys.argv[2]
    rounds = int(sys.argv[3])
    best = float("inf")
    for _ in range(rounds):
        t0 = time.thread_time()
        linkage(data, method=method)
        best = min(best, time.thread_time() - t0)
    print(f"{best:.9f}")


if __name__ == "__main__":
    main()

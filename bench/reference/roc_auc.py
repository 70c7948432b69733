#!/usr/bin/env python3
"""Rank AUC with NumPy over the values of bench/tools/RocCountBench.cpp.

The same values: a splitmix64 hash of (spectrum mod 64, interval), the first half of the
spectra (class 1) shifted by (interval mod 4) / 16. For each interval the area under the ROC
curve is the Mann-Whitney statistic of the ranks (ties not averaged, as a plain argsort ranks
them), worked through the intervals in chunks so that memory stays small.

Usage: roc_auc.py [spectra [intervals [chunk]]]  (defaults 10000 50000 1000)
Prints: name,n,d,threads,seconds
"""
import sys
import time

import numpy as np

MASK = np.uint64(0xFFFFFFFFFFFFFFFF)


def values(rows, intervals):
    with np.errstate(over='ignore'):
        h = rows[:, None].astype(np.uint64) * np.uint64(0x9E3779B97F4A7C15) + \
            intervals[None, :].astype(np.uint64) * np.uint64(0xBF58476D1CE4E5B9)
        h ^= h >> np.uint64(31)
        h *= np.uint64(0x94D049BB133111EB)
        h ^= h >> np.uint64(29)
    return (h >> np.uint64(11)).astype(np.float64) * (1.0 / 9007199254740992.0)


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 10000
    m = int(sys.argv[2]) if len(sys.argv) > 2 else 50000
    chunk = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
    spectra = np.arange(n, dtype=np.uint64)
    positive = spectra < n // 2
    n1 = int(positive.sum())
    n0 = n - n1
    seconds = 0.0
    areas = np.empty(m)
    for first in range(0, m, chunk):
        intervals = np.arange(first, min(first + chunk, m), dtype=np.uint64)
        data = values(spectra % np.uint64(64), intervals)
        data[positive] += (intervals % np.uint64(4)).astype(np.float64)[None, :] / 16.0
        start = time.perf_counter()
        order = np.argsort(data, axis=0, kind='stable')
        ranks = np.empty_like(order)
        np.put_along_axis(ranks, order, np.arange(1, n + 1)[:, None], axis=0)
        areas[first:first + len(intervals)] = (ranks[positive].sum(axis=0) - n1 * (n1 + 1) / 2) / (n1 * n0)
        seconds += time.perf_counter() - start
    print("name,n,d,threads,seconds")
    print("numpy_rank_auc,%d,%d,1,%.3f" % (n, m, seconds))


if __name__ == "__main__":
    main()

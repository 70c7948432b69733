#!/usr/bin/python3
"""Reference for tavri_plots_bench CorrelationTable50Images: the same 50 images of 10^5 spots
(bench/plots/PlotsBenchProject.h, plotsBenchIntensity), R² of every pair as NumPy's squared
Pearson correlation, and SciPy's average-linkage clustering under the correlation distance with
its leaf order. Prints name,n,d,threads,seconds. NumPy multiplies through OpenBLAS: one thread
compares with the table's own loops.

    OPENBLAS_NUM_THREADS=1 /usr/bin/python3 bench/reference/correlation_table.py
"""
import os
import time

import numpy as np
from scipy.cluster.hierarchy import leaves_list, linkage

SPOTS, IMAGES = 100000, 50


def images():
    s = np.arange(SPOTS, dtype=np.uint64)
    rows = []
    for b in range(IMAGES):
        family = np.uint64(b // 10)
        pattern = (s * (family + np.uint64(3)) * np.uint64(2654435761)) % np.uint64(1000)
        own = (s * np.uint64(40503) + np.uint64(b * 9973)) % np.uint64(211)
        rows.append((1 + pattern.astype(np.float64) + own.astype(np.float64)).astype(np.float32).astype(np.float64))
    return np.vstack(rows)


def main():
    data = images()
    print("name,n,d,threads,seconds")
    best = None
    for _ in range(3):
        start = time.perf_counter()
        r2 = np.corrcoef(data) ** 2
        order = leaves_list(linkage(data, method="average", metric="correlation"))
        seconds = time.perf_counter() - start
        best = seconds if best is None else min(best, seconds)
    assert r2.shape == (IMAGES, IMAGES) and len(order) == IMAGES
    threads = os.environ.get("OPENBLAS_NUM_THREADS", "all")
    print("numpy_scipy_correlation_table,%d,%d,%s,%.3f" % (SPOTS, IMAGES, threads, best))


if __name__ == "__main__":
    main()

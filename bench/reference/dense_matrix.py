#!/usr/bin/python3
"""The same products and thin SVDs as DenseMatrixBench.cpp, with numpy (Debian's python3-numpy).

Prints one line per case: name,rows,columns,threads,seconds (best of five).
"""
import os
import time

import numpy as np


def best_of(action, repeats=5):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        action()
        best = min(best, time.perf_counter() - start)
    return best


def main():
    generator = np.random.default_rng(42)
    threads = os.environ.get("OPENBLAS_NUM_THREADS", str(os.cpu_count()))
    for n in (256, 1024):
        a = np.asfortranarray(generator.random((n, n)))
        b = np.asfortranarray(generator.random((n, n)))
        print(f"multiply,{n},{n},{threads},{best_of(lambda: a @ b):.6f}")
    for rows, columns in ((2000, 200), (500, 500)):
        a = np.asfortranarray(generator.random((rows, columns)))
        seconds = best_of(lambda: np.linalg.svd(a, full_matrices=False))
        print(f"svd,{rows},{columns},{threads},{seconds:.6f}")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Reference timing for BM_OmpPicking of bench/findpeaks/PickingBench.cpp.

The same spectrum (5 x 10^4 bins, 200 Gaussian peaks of sigma 3 over a wavy baseline) picked
with the same pursuit: correlation with the Gaussian kernel, the best atom (first on ties),
least squares grown through a Cholesky factor, until the peak count is reached. NumPy and
SciPy; threads: OPENBLAS_NUM_THREADS. Prints name,bins,peaks,threads,seconds per spectrum and
the first picked bins, to compare with the C++ pick.

    OPENBLAS_NUM_THREADS=1 /usr/bin/python3 bench/reference/omp_picking.py 20
"""
import math
import os
import sys
import time

import numpy as np
from scipy.linalg import solve_triangular

BINS = 50000
SIGMA = 3.0


def spectrum(variant=0):
    bins = np.arange(BINS, dtype=float)
    y = 0.5 * (1.0 + np.sin(0.7 * bins))
    for k in range(200):
        centre = 125.0 + 250.0 * k + variant
        height = 10.0 + (k * 37) % 90
        window = np.arange(int(centre) - 15, int(centre) + 16)
        y[window] += height * np.exp(-((window - centre) ** 2) / 18.0)
    return y


def kernel(sigma):
    length = math.ceil(5.0 * float(np.float32(sigma)))
    length += 1 if length % 2 == 0 else 0
    centre = math.floor(np.float32(length) * np.float32(0.5))
    offsets = np.arange(length) - centre
    return np.exp(-(offsets**2) / (2.0 * sigma * sigma)) / (3.14159265**0.25 * math.sqrt(sigma))


def omp(y, kern, peaks, tolerance=1e-10):
    n, length = len(y), len(kern)
    half = length // 2
    correlations = np.convolve(y, kern, "same")
    atoms = np.zeros((n, 0))
    factor = np.zeros((0, 0))
    z = np.zeros(0)
    support = []
    for _ in range(peaks):
        k = int(np.argmax(np.abs(correlations)))
        if tolerance >= abs(correlations[k]) or k in support:
            break
        atom = np.zeros(n)
        for j in range(length):
            p = k + half - j
            if 0 <= p < n:
                atom[p] = kern[j]
        products = atoms.T @ atom
        w = solve_triangular(factor, products, lower=True) if len(support) else np.zeros(0)
        remainder = atom @ atom - w @ w
        if not remainder > 1e-12 * (atom @ atom):
            break
        d = math.sqrt(remainder)
        s = len(support)
        grown = np.zeros((s + 1, s + 1))
        grown[:s, :s] = factor
        grown[s, :s] = w
        grown[s, s] = d
        factor = grown
        z = np.append(z, (atom @ y - w @ z) / d)
        atoms = np.column_stack([atoms, atom])
        support.append(k)
        beta = solve_triangular(factor.T, z, lower=False)
        correlations = np.convolve(y - atoms @ beta, kern, "same")
    return sorted(support)


def main():
    peaks = int(sys.argv[1]) if len(sys.argv) > 1 else 20
    y = spectrum()
    kern = kernel(SIGMA)
    runs = 5
    start = time.perf_counter()
    for _ in range(runs):
        picked = omp(y, kern, peaks)
    seconds = (time.perf_counter() - start) / runs
    threads = os.environ.get("OPENBLAS_NUM_THREADS", str(os.cpu_count()))
    print("numpy_omp_picking,%d,%d,%s,%.4f" % (BINS, peaks, threads, seconds))
    print("picked", picked[:10])


if __name__ == "__main__":
    main()

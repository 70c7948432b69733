#!/usr/bin/python3
"""Reference for bench/tools/CorrelationBench.cpp: h5py reading the project's spectra in blocks of
16 spots, once as they are and once summing, per bin, x, x² and x over the class spots (the rows
of 400 spots with an even row number), then Pearson's r of every bin against class membership.

    /usr/bin/python3 bench/reference/correlation.py [project]

The project defaults to the peak-finding benchmark's ($TAVRI_BENCH_FOLDER or the temporary
folder)/tavri-findpeaks-100000x10000.tvl. Prints name,n,d,threads,seconds,spectra_per_s.
"""

import os
import sys
import tempfile
import time

import h5py
import numpy as np

BLOCK = 16


def passes(path, reduce):
    with h5py.File(path, "r") as f:
        source = f["SpectraGroups/InitialMeasurement/spectra"]
        spectra, bins = source.shape
        block = np.empty((BLOCK, bins), dtype=np.float32)
        start = time.perf_counter()
        for first in range(0, spectra, BLOCK):
            count = min(BLOCK, spectra - first)
            source.read_direct(block, np.s_[first:first + count], np.s_[0:count])
            if reduce is not None:
                reduce(first, block[:count])
        return spectra, bins, time.perf_counter() - start


def main():
    folder = os.environ.get("TAVRI_BENCH_FOLDER", tempfile.gettempdir())
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(folder, "tavri-findpeaks-100000x10000.tvl")
    print("name,n,d,threads,seconds,spectra_per_s")
    n, d, seconds = passes(path, None)
    print("h5py_read_all,%d,%d,1,%.3f,%.0f" % (n, d, seconds, n / seconds))

    sums = {}

    def reduce(first, block):
        x = block.astype(np.float64)
        if not sums:
            sums.update(x=np.zeros(x.shape[1]), xx=np.zeros(x.shape[1]), xy=np.zeros(x.shape[1]), y=0.0)
        spots = np.arange(first, first + x.shape[0])
        member = ((spots // 400) % 2 == 0).astype(np.float64)
        sums["x"] += x.sum(axis=0)
        sums["xx"] += (x * x).sum(axis=0)
        sums["xy"] += member @ x
        sums["y"] += member.sum()

    n, d, seconds = passes(path, reduce)
    start = time.perf_counter()
    numerator = n * sums["xy"] - sums["x"] * sums["y"]
    denominator = np.sqrt(n * sums["xx"] - sums["x"] ** 2) * np.sqrt(n * sums["y"] - sums["y"] ** 2)
    with np.errstate(divide="ignore", invalid="ignore"):
        r = np.where(denominator != 0, numerator / denominator, 0.0)
    seconds += time.perf_counter() - start
    print("numpy_correlation,%d,%d,1,%.3f,%.0f" % (n, d, seconds, n / seconds))
    del r


if __name__ == "__main__":
    main()

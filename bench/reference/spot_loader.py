#!/usr/bin/python3
"""Reference for SpotLoaderReadAllSpectra and SpotLoaderLoad (bench/tools/SpotLoaderBench.cpp):
h5py reading the project's "spectra" dataset (chunks of 16 whole spectra, LZ4 when compressed,
written as project_build.py writes it) in blocks of 16 spectra, once as it is and once reduced
to interval intensities with NumPy.

    /usr/bin/python3 bench/reference/spot_loader.py [--spectra N] [--bins B] [--intervals I]
                                                  [--folder F] [--compressed]

The intervals are those of the benchmark: I intervals of 2 Da spread evenly over the mass axis
500 + 0.25 b. Mode 0 takes the maximum of each interval (the spectra are not negative, so it is
the element of largest magnitude), mode 1 the mean. Prints name,n,d,threads,seconds and, on the
same line, spectra/s, MB/s (floats read per second) and the peak resident memory in MB.
"""

import argparse
import os
import resource
import sys
import tempfile
import time

import h5py
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from project_build import BLOCK, CHUNK_ROWS, dataset, spectra_source  # noqa: E402


def write(path, spectra, bins, compressed):
    fill = spectra_source(bins)
    block = np.empty((BLOCK, bins), dtype=np.float32)
    with h5py.File(path, "w", libver="latest") as f:
        target = dataset(f, "spectra", (spectra, bins), (min(CHUNK_ROWS, spectra), bins), compressed)
        for first in range(0, spectra, BLOCK):
            count = min(BLOCK, spectra - first)
            for k in range(count):
                fill(first + k, block[k])
            target[first:first + count] = block[:count]


def interval_starts(bins, intervals):
    """First and one-past-last bin of every interval, as the benchmark's intervals cover them."""
    axis = 500.0 + 0.25 * np.arange(bins)
    centres = 500.0 + 0.25 * ((2 * np.arange(intervals) + 1) * bins // (2 * intervals))
    first = np.searchsorted(axis, centres - 1.0, side="left")
    end = np.searchsorted(axis, centres + 1.0, side="right")
    return first, end


def read(path, spectra, reduce):
    with h5py.File(path, "r") as f:
        source = f["spectra"]
        block = np.empty((CHUNK_ROWS, source.shape[1]), dtype=np.float32)
        for first in range(0, spectra, CHUNK_ROWS):
            count = min(CHUNK_ROWS, spectra - first)
            source.read_direct(block, np.s_[first:first + count], np.s_[0:count])
            if reduce is not None:
                reduce(block[:count])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--spectra", type=int, default=int(os.environ.get("TAVRI_BENCH_LOADER_SPECTRA", 5000)))
    parser.add_argument("--bins", type=int, default=int(os.environ.get("TAVRI_BENCH_LOADER_BINS", 10000)))
    parser.add_argument("--intervals", type=int, default=int(os.environ.get("TAVRI_BENCH_LOADER_INTERVALS", 100)))
    parser.add_argument("--folder", default=os.environ.get("TAVRI_BENCH_FOLDER", tempfile.gettempdir()))
    parser.add_argument("--compressed", action="store_true")
    args = parser.parse_args()
    path = os.path.join(args.folder, f"tavri-h5py-loader.{os.getpid()}.h5")
    first, end = interval_starts(args.bins, args.intervals)
    counts = (end - first).astype(np.float32)
    # reduceat reduces from each index to the next: interleave starts and ends and keep every
    # other result (an end at the last bin is left out, the last run reaches it anyway).
    bounds = np.empty(2 * args.intervals, dtype=np.intp)
    bounds[0::2] = first
    bounds[1::2] = end
    if bounds[-1] >= args.bins:
        bounds = bounds[:-1]
    values = np.empty((args.spectra, args.intervals))
    position = [0]

    def reduce_maximum(block):
        values[position[0]:position[0] + len(block)] = np.maximum.reduceat(block, bounds, axis=1)[:, 0::2]
        position[0] += len(block)

    def reduce_mean(block):
        values[position[0]:position[0] + len(block)] = np.add.reduceat(block, bounds, axis=1)[:, 0::2] / counts
        position[0] += len(block)

    compressed = "1" if args.compressed else "0"
    print("name,n,d,threads,seconds,spectra_per_s,MB_per_s,peak_rss_MB")
    try:
        write(path, args.spectra, args.bins, args.compressed)
        runs = [("H5pyReadAllSpectra/compressed:" + compressed, None),
                ("H5pyLoad/compressed:" + compressed + "/mode:0", reduce_maximum),
                ("H5pyLoad/compressed:" + compressed + "/mode:1", reduce_mean)]
        for name, reduce in runs:
            position[0] = 0
            start = time.perf_counter()
            read(path, args.spectra, reduce)
            seconds = time.perf_counter() - start
            megabytes = args.spectra * args.bins * 4 / 1e6
            peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
            print(f"{name},{args.spectra},{args.bins},1,{seconds:.3f},{args.spectra / seconds:.0f},"
                  f"{megabytes / seconds:.1f},{peak:.0f}", flush=True)
    finally:
        if os.path.exists(path):
            os.remove(path)


if __name__ == "__main__":
    main()

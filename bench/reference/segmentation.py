#!/usr/bin/python3
"""Reference for SegmentationKmeans (bench/tools/SegmentationBench.cpp): what a scientist would
write instead of the segmentation tool, on the very project the benchmark writes.

h5py reads the project's "spectra" dataset in blocks of 16 spectra, np.maximum.reduceat takes
the maximum of every 2 Da interval (the intervals of the benchmark: I intervals spread evenly
over the mass axis 500 + 0.25 b; the spectra are not negative, so the maximum is the sample of
largest magnitude the tool takes), and scikit-learn's KMeans (Lloyd, k = 10, no tolerance, so
it stops when no label changes) clusters the interval intensities from the tool's deterministic
seeds: the item farthest from the origin, then repeatedly the unchosen item with the largest
summed distance to the seeds (here through one matrix-vector product per seed).

    build/bench/tavri_tools_bench --benchmark_filter=Segmentation    # writes the project once
    OMP_NUM_THREADS=1 /usr/bin/python3 bench/reference/segmentation.py [--spectra N] [--bins B]
                                                      [--intervals I] [--folder F] [--repeat R]

--project PATH segments an existing project instead (the benchmark's TAVRI_BENCH_SEGMENTATION_PROJECT),
its I intervals side by side over the whole mass axis as the benchmark takes them there.

Threads: OMP_NUM_THREADS (scikit-learn's k-means and OpenBLAS follow it; h5py and NumPy's
reduction run on one). Prints name,n,d,threads,seconds and, on the same line, the read and
reduction time, the clustering time, the passes and the peak resident memory in MB, per run.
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
from clustering import fast_distances, seeds  # noqa: E402

BLOCK = 16
CLUSTERS = 10


def find_spectra(f):
    found = []

    def visit(name, item):
        if isinstance(item, h5py.Dataset) and name.split("/")[-1] == "spectra":
            found.append(item)

    f.visititems(visit)
    return found[0]


def interval_bounds(bins, intervals):
    """reduceat indices: each interval's first bin and the bin after its last, interleaved."""
    axis = 500.0 + 0.25 * np.arange(bins)
    centres = 500.0 + 0.25 * ((2 * np.arange(intervals) + 1) * bins // (2 * intervals))
    first = np.searchsorted(axis, centres - 1.0, side="left")
    end = np.searchsorted(axis, centres + 1.0, side="right")
    bounds = np.empty(2 * intervals, dtype=np.intp)
    bounds[0::2] = first
    bounds[1::2] = end
    # An end at the last bin is left out: the last run reaches it anyway.
    return bounds[:-1] if bounds[-1] >= bins else bounds


def axis_bounds(path, intervals):
    """reduceat indices of `intervals` intervals side by side from the first to the last m/z."""
    with h5py.File(path, "r") as f:
        axis = f["SamplePositions/GlobalMassAxis/SamplePositions"][()]
    edges = axis[0] + (axis[-1] - axis[0]) / intervals * np.arange(intervals + 1)
    edges[-1] = axis[-1]
    bounds = np.empty(2 * intervals, dtype=np.intp)
    bounds[0::2] = np.searchsorted(axis, edges[:-1], side="left")
    bounds[1::2] = np.searchsorted(axis, edges[1:], side="right")
    return bounds[:-1] if bounds[-1] >= axis.size else bounds


def read_intervals(path, bounds, intervals):
    with h5py.File(path, "r") as f:
        source = find_spectra(f)
        spectra = source.shape[0]
        values = np.empty((spectra, intervals))
        block = np.empty((BLOCK, source.shape[1]), dtype=np.float32)
        for first in range(0, spectra, BLOCK):
            count = min(BLOCK, spectra - first)
            source.read_direct(block, np.s_[first:first + count], np.s_[0:count])
            values[first:first + count] = np.maximum.reduceat(block[:count], bounds, axis=1)[:, 0::2]
    return values


def product_seeds(x, k):
    """The tool's seeds. Timed here, unlike in clustering.py, so the distances come from one
    matrix-vector product per seed instead of a temporary difference matrix."""
    norms = np.einsum("ij,ij->i", x, x)
    return seeds(x, k, fast_distances(x, norms), norms)


def main():
    folder = os.environ.get("TAVRI_BENCH_FOLDER", tempfile.gettempdir())
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--spectra", type=int, default=int(os.environ.get("TAVRI_BENCH_SEGMENTATION_SPECTRA", 20000)))
    parser.add_argument("--bins", type=int, default=int(os.environ.get("TAVRI_BENCH_SEGMENTATION_BINS", 10000)))
    parser.add_argument("--intervals", type=int,
                        default=int(os.environ.get("TAVRI_BENCH_SEGMENTATION_INTERVALS", 500)))
    parser.add_argument("--folder", default=folder)
    parser.add_argument("--repeat", type=int, default=1)
    parser.add_argument("--project")
    args = parser.parse_args()
    path = args.project or os.path.join(args.folder, "tavri-segmentation-bench",
                                        f"segmentation-{args.spectra}x{args.bins}.tvl")
    if not os.path.exists(path):
        parser.error(f"{path} is missing: run the benchmark first (it writes the project)")
    from sklearn.cluster import KMeans

    bounds = axis_bounds(path, args.intervals) if args.project else interval_bounds(args.bins, args.intervals)
    threads = os.environ.get("OMP_NUM_THREADS", str(os.cpu_count()))
    print("name,n,d,threads,seconds,read_s,cluster_s,passes,peak_rss_MB")
    for _ in range(args.repeat):
        start = time.perf_counter()
        values = read_intervals(path, bounds, args.intervals)
        read = time.perf_counter()
        model = KMeans(n_clusters=CLUSTERS, init=product_seeds(values, CLUSTERS), n_init=1,
                       max_iter=1000 * (CLUSTERS - 1), tol=0.0, algorithm="lloyd").fit(values)
        end = time.perf_counter()
        peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
        print(f"H5pySegmentationKmeans,{values.shape[0]},{values.shape[1]},{threads},{end - start:.3f},"
              f"{read - start:.3f},{end - read:.3f},{model.n_iter_},{peak:.0f}", flush=True)


if __name__ == "__main__":
    main()

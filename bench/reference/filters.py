#!/usr/bin/python3
"""Reference timings of SciPy's ndimage filters and k-d tree for the filter benchmarks.

Writes the benchmark spectrum (10^5 doubles, raw little-endian) when the file is missing, so
that the C++ benchmarks can time the same data:

    /usr/bin/python3 bench/reference/filters.py --spectrum /tmp/tavri-spectrum.bin
    TAVRI_BENCH_SPECTRUM=/tmp/tavri-spectrum.bin build/bench/tavri_bench --benchmark_filter='Filter|Full|Neighbour'

Each line is name,n,d,threads,seconds: the name of the matching C++ benchmark, the number of
samples (bins or spots), the mask width (or neighbour count), the threads (SciPy's filters
run on one) and the best time of one call. Needs Debian's python3-scipy.

Every SciPy call here returns a new array of 800 KB or more, which glibc's malloc takes from
fresh mmap pages and gives back on free: the figures include a page fault per 4 KiB on every
call. Run the script a second time with MALLOC_MMAP_THRESHOLD_=1073741824 and
MALLOC_TRIM_THRESHOLD_=4294967296 in the environment and show both figures (bench/README.md).
"""

import argparse
import os
import time

import numpy as np
from scipy import ndimage
from scipy.spatial import cKDTree


def write_spectrum(path, bins=100000, seed=2017):
    rng = np.random.default_rng(seed)
    i = np.arange(bins)
    spectrum = 50.0 * np.exp(-i / 30000.0) + 5.0 * rng.random(bins)
    for centre, height in zip(rng.random(400) * bins, 20.0 + 500.0 * rng.random(400)):
        d = np.arange(-15, 16)
        j = int(centre) + d
        keep = (j >= 0) & (j < bins)
        spectrum[j[keep]] += height * np.exp(-0.5 * d[keep] ** 2 / 9.0)
    spectrum.astype("<f8").tofile(path)


def best_time(call, budget=0.5, most=200):
    call()
    best = float("inf")
    spent = 0.0
    runs = 0
    while runs < most and (runs < 3 or spent < budget):
        start = time.perf_counter()
        call()
        elapsed = time.perf_counter() - start
        best = min(best, elapsed)
        spent += elapsed
        runs += 1
    return best


def report(name, n, d, seconds):
    print(f"{name},{n},{d},1,{seconds:.6f}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--spectrum", default="/tmp/tavri-spectrum.bin", help="raw doubles, written when missing")
    parser.add_argument("--no-spots", action="store_true", help="skip the 10^6-spot cases")
    args = parser.parse_args()
    if not os.path.exists(args.spectrum):
        write_spectrum(args.spectrum)
    x = np.fromfile(args.spectrum, dtype="<f8")
    n = x.size

    print("name,n,d,threads,seconds")
    for w in (3, 21, 201):
        report("BM_DilatationFull", n, w, best_time(lambda: ndimage.maximum_filter1d(x, w, mode="nearest")))
        report("BM_ErosionFull", n, w, best_time(lambda: ndimage.minimum_filter1d(x, w, mode="nearest")))
        report("BM_OpeningFull", n, w, best_time(lambda: ndimage.grey_opening(x, size=w, mode="nearest")))
        report("BM_WhiteTopHatFull", n, w, best_time(lambda: ndimage.white_tophat(x, size=w, mode="nearest")))
        report("BM_MedianFilter", n, w, best_time(lambda: ndimage.median_filter(x, size=w, mode="nearest"), most=20))
        # Zero borders and the full window as divisor, like the moving average.
        report("BM_MeanFilter", n, w, best_time(lambda: ndimage.uniform_filter1d(x, w, mode="constant")))
        box = np.full(w, 1.0 / w)
        report("BM_NaiveFilter", n, w, best_time(lambda: ndimage.correlate1d(x, box, mode="constant")))

    # BM_SpectrumMedian: one spectrum's median, 64 spectra in turn (see FilterBench.cpp).
    cycle = [((k * 37 + np.arange(10000)) % 1000).astype(np.float64) for k in range(64)]
    rng = np.random.default_rng(2017)
    drawn = [rng.gamma(0.3, 100.0, 10000).astype(np.float32).astype(np.float64) for _ in range(64)]
    for kind, spectra in enumerate((cycle, drawn)):
        turn = iter(range(1 << 62))
        report("BM_SpectrumMedian", 10000, kind,
               best_time(lambda: np.median(spectra[next(turn) % 64])))

    if args.no_spots:
        return
    # 10^6 spots of a 1000 x 1000 raster: the 3 x 3 neighbourhood of the image filters stands
    # for the 8 neighbours of the spot graph; the k-d tree answers the neighbour search
    # (l1 metric, radius 3, the spot itself counted as one of k + 1).
    image = np.resize(x, (1000, 1000)).copy()
    report("BM_MedianFilterGraph", image.size, 9,
           best_time(lambda: ndimage.median_filter(image, size=3, mode="nearest"), most=5))
    report("BM_MeanFilterGraph", image.size, 9,
           best_time(lambda: ndimage.uniform_filter(image, size=3, mode="nearest"), most=5))
    gx, gy = np.meshgrid(np.arange(1000.0), np.arange(1000.0))
    spots = np.column_stack([gx.ravel(), gy.ravel(), np.zeros(gx.size)])
    for k in (4, 8):
        def search():
            tree = cKDTree(spots)
            return tree.query(spots, k=k + 1, p=1, distance_upper_bound=3.0 + 1e-9)
        report("BM_NeighbourSearch", spots.shape[0], k, best_time(search, most=3))


if __name__ == "__main__":
    main()

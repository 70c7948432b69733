#!/usr/bin/python3
"""Reference for StructureDetectionReadImages and StructureDetectionRun
(bench/tools/StructureDetectionBench.cpp) on the peak-finding benchmark's project
(tavri-findpeaks-100000x10000.tvl in TAVRI_BENCH_FOLDER, rows of 400 spots): h5py reading the
project's "images" dataset 16 bins per request, and NumPy/SciPy measuring the structure of a
sample of bins on one thread: positive pixels clipped to their 1 % and 99 % quantiles and
equalised through a 256-bin histogram, cut at 20 levels, dilated with a cross, eroded with a
square, components counted (scipy.ndimage.label, 8-connected).

    /usr/bin/python3 bench/reference/structure_detection.py [--folder F] [--sample N]

Prints name,n,d,threads,seconds,bins_per_s.
"""

import argparse
import os
import tempfile
import time

import h5py
import numpy as np
from scipy import ndimage

WIDTH = 400
LEVELS = 20
CROSS = ndimage.generate_binary_structure(2, 1)
SQUARE = np.ones((3, 3), dtype=bool)


def structure(image):
    bright = image > 0
    values = image[bright]
    if values.size < 4 or image.min() == image.max():
        return 0.0
    low, high = np.quantile(values, [0.01, 0.99])
    values = np.clip(values, low, high)
    histogram, edges = np.histogram(values, bins=256)
    cumulative = np.cumsum(histogram) / values.size
    equalized = np.zeros_like(image)
    equalized[bright] = np.interp(values, edges[1:], cumulative)
    components = 0
    for level in range(LEVELS):
        cut = equalized > level / (LEVELS - 1)
        cleaned = ndimage.binary_erosion(ndimage.binary_dilation(cut, CROSS), SQUARE)
        components += ndimage.label(cleaned, structure=SQUARE)[1]
    return 0.0 if components == 0 else values.size * LEVELS / components


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--folder", default=os.environ.get("TAVRI_BENCH_FOLDER", tempfile.gettempdir()))
    parser.add_argument("--sample", type=int, default=200)
    args = parser.parse_args()
    path = os.path.join(args.folder, "tavri-findpeaks-100000x10000.tvl")
    print("name,n,d,threads,seconds,bins_per_s")
    with h5py.File(path, "r") as f:
        images = f["images"]
        bins, spots = images.shape
        block = np.empty((16, spots), dtype=np.float32)
        start = time.perf_counter()
        for first in range(0, bins, 16):
            count = min(16, bins - first)
            images.read_direct(block, np.s_[first:first + count], np.s_[0:count])
        seconds = time.perf_counter() - start
        print(f"H5pyReadImages,{spots},{bins},1,{seconds:.3f},{bins / seconds:.0f}", flush=True)

        start = time.perf_counter()
        for b in range(args.sample):
            image = images[b].astype(np.float64).reshape(-1, WIDTH)
            structure(image)
        seconds = time.perf_counter() - start
        print(f"NumpyStructure,{spots},{args.sample},1,{seconds:.3f},{args.sample / seconds:.1f}", flush=True)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Reference for MzImageReload (bench/gui/ModelBench.cpp): h5py reading the ion images of the
same bins from the same project, the one the benchmark builds once into
tavri-gui-model-bench/big.tvl of the bench folder (TAVRI_BENCH_FOLDER, else the temporary
folder; 100,000 spots x 10,000 bins, LZ4), and reducing them to one
value per spot (the maximum over the bins of all intervals), as the m/z image model does.

    build/bench/tavri_gui_bench --benchmark_filter=MzImageReload   # builds the project
    /usr/bin/python3 bench/reference/model_reload.py [--file F] [--repeat R]

The intervals are those of the benchmark: ten intervals of 3 bins, centred on bins
1 + (B - 2) i / 10; the one-interval case takes one of those places per run, in turn. The bins are read from the bin-major dataset "images" (chunks of 16 whole
ion images), one read per interval. BookmarkRestore50Images reads what restoring a bookmark of
50 images reads: 50 intervals of 3 bins centred on bins 1 + (B - 2) i / 50, each its own image.
Prints name,n,d,threads,seconds with the median of R runs.
"""

import argparse
import os
import statistics
import tempfile
import time

import h5py
import numpy as np


def find_images(f):
    found = []

    def visit(name, item):
        if isinstance(item, h5py.Dataset) and name.split("/")[-1] == "images":
            found.append(item)

    f.visititems(visit)
    return found[0]


def places(bins, count):
    return [1 + (bins - 2) * i // count for i in range(count)]


def reload(images, centres):
    result = None
    for centre in centres:
        block = images[centre - 1:centre + 2, :].max(axis=0)
        result = block if result is None else np.maximum(result, block)
    return result


def main():
    parser = argparse.ArgumentParser()
    folder = os.environ.get("TAVRI_BENCH_FOLDER", tempfile.gettempdir())
    parser.add_argument("--file", default=os.path.join(folder, "tavri-gui-model-bench", "big.tvl"))
    parser.add_argument("--repeat", type=int, default=20)
    args = parser.parse_args()
    print("name,n,d,threads,seconds")
    with h5py.File(args.file, "r") as f:
        images = find_images(f)
        ten = places(images.shape[0], 10)
        for count in (1, 10):
            times = []
            for run in range(args.repeat):
                # One interval moves between the ten places, as in the benchmark.
                centres = [ten[run % 10]] if count == 1 else ten
                start = time.perf_counter()
                reload(images, centres)
                times.append(time.perf_counter() - start)
            print("MzImageReload/%d,%d,%d,1,%.6f" % (count, images.shape[1], images.shape[0],
                                                       statistics.median(times)))
        fifty = places(images.shape[0], 50)
        times = []
        for run in range(args.repeat):
            start = time.perf_counter()
            for centre in fifty:
                reload(images, [centre])
            times.append(time.perf_counter() - start)
        print("BookmarkRestore50Images,%d,%d,1,%.6f" % (images.shape[1], images.shape[0], statistics.median(times)))


if __name__ == "__main__":
    main()

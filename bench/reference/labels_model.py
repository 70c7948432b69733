#!/usr/bin/python3
"""Reference timings for bench/gui/LabelsModelBench.cpp.

Writes the same two datasets that a labels object keeps (the class value of every spot and
the spot list, 10^5 unsigned 64-bit values each, 20 classes in bands of rows) with h5py, then
times what showing them needs at least: reading both datasets and taking the distinct classes
(LabelsSetLabels), building a dictionary from spot to position as the labels keep one
(LabelsSpotIndex; the C++ figure holds both), and counting the spots per class
(LabelsClassSizes).
Prints name,n,seconds per figure (the best of a few runs).

    /usr/bin/python3 bench/reference/labels_model.py
    build/bench/tavri_gui_bench --benchmark_filter=Labels
"""
import os
import tempfile
import time

import h5py
import numpy

WIDTH = 1000
HEIGHT = 100
CLASSES = 20
RUNS = 20


def write(file_name):
    count = WIDTH * HEIGHT
    spots = numpy.arange(count, dtype="u8")
    values = (spots // WIDTH) * CLASSES // HEIGHT
    with h5py.File(file_name, "w") as f:
        group = f.create_group("Labels/00000000-0000-4000-8000-000000000000")
        group.create_dataset("Labels", data=values.astype("u8"))
        group.create_dataset("SpotList", data=spots)


def show(file_name):
    with h5py.File(file_name, "r") as f:
        group = f["Labels/00000000-0000-4000-8000-000000000000"]
        spots = group["SpotList"][...]
        values = group["Labels"][...]
    classes = numpy.unique(values)
    return spots, values, classes


# The labels look classes up by spot: an index from spot to position, as they keep one.
def spot_index(spots):
    return dict(zip(spots.tolist(), range(len(spots))))


def best(work):
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    with tempfile.TemporaryDirectory() as folder:
        file_name = os.path.join(folder, "labels.h5")
        write(file_name)
        n = WIDTH * HEIGHT
        print("LabelsSetLabels,%d,%.6f" % (n, best(lambda: show(file_name))))
        spots, values, _ = show(file_name)
        print("LabelsSpotIndex,%d,%.6f" % (n, best(lambda: spot_index(spots))))
        print("LabelsClassSizes,%d,%.6f" % (n, best(lambda: numpy.bincount(values.astype(numpy.int64)))))


if __name__ == "__main__":
    main()

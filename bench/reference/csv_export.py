#!/usr/bin/python3
# Reference for CsvExportSpectra and CsvExportLabels (bench/exporter/CsvExportBench.cpp): NumPy's
# savetxt formats the same shapes with "%.15g" and ", " and writes them, and plain Python writes
# one "index, name, label" line per spot. Prints name,n,d,threads,seconds,MB_per_s per run.
#
#   /usr/bin/python3 bench/reference/csv_export.py [spectra] [bins] [spots] [folder]
import os
import sys
import tempfile
import time

import numpy

spectra = int(sys.argv[1]) if len(sys.argv) > 1 else int(os.environ.get("TAVRI_BENCH_CSV_SPECTRA", 100000))
bins = int(sys.argv[2]) if len(sys.argv) > 2 else int(os.environ.get("TAVRI_BENCH_CSV_BINS", 1000))
spots = int(sys.argv[3]) if len(sys.argv) > 3 else int(os.environ.get("TAVRI_BENCH_CSV_SPOTS", 1000000))
folder = sys.argv[4] if len(sys.argv) > 4 else os.environ.get("TAVRI_BENCH_FOLDER", tempfile.gettempdir())

rng = numpy.random.default_rng(2017)
path = os.path.join(folder, "tavri-csv-reference-%d.csv" % os.getpid())


def report(name, n, d, start, size):
    seconds = time.perf_counter() - start
    print("%s,%d,%d,1,%.3f,%.1f" % (name, n, d, seconds, size / 1e6 / seconds))


try:
    # Float intensities as the project stores them, written as doubles; one block of rows at a time.
    block = 1000
    start = time.perf_counter()
    with open(path, "w") as f:
        for first in range(0, spectra, block):
            rows = min(block, spectra - first)
            values = (rng.random((rows, bins), dtype=numpy.float32) * 500).astype(numpy.float64)
            numpy.savetxt(f, values, fmt="%.15g", delimiter=", ")
    report("CsvExportSpectraSavetxt", spectra, bins, start, os.path.getsize(path))
    os.remove(path)

    start = time.perf_counter()
    with open(path, "w") as f:
        for k in range(spots):
            f.write("%d, R00X%dY%d, %d\n" % (k, k % 1000, k // 1000, k % 7))
    report("CsvExportLabelsPython", spots, 3, start, os.path.getsize(path))
finally:
    if os.path.exists(path):
        os.remove(path)

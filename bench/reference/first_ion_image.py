#!/usr/bin/python3
"""Reference for ProjectFirstIonImage (bench/storage/ProjectBuildBench.cpp): the first ion image
of an uncompressed project in a fresh process, h5py's beside the program's.

Each run starts a new Python process that imports h5py and NumPy (not timed), opens the project,
finds its "images" dataset (bins x spots), reads the row of one bin as an array, the same row
again and the row of a second bin. With --probe, the runs alternate with runs of the program's
probe (build/bench/tavri_first_image_probe, which opens the project as the program does and reads
the same bins through the storage), each in its own process, so that both meet the same load;
the ratio of the medians is printed with the load average before and after.

    /usr/bin/python3 bench/reference/first_ion_image.py [--file F] [--runs R]
                                                        [--probe build/bench/tavri_first_image_probe]
                                                        [--bins B]

The default file is the project the segmentation benchmark writes (uncompressed, 10^5 spots x
10^4 bins with TAVRI_BENCH_SEGMENTATION_SPECTRA=100000); --bins gives the bins of another project
(the bins read are taken modulo it). Prints name,open_ms,first_ms,repeat_ms,
second_ms with the median of the runs per side.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile

CHILD = r"""
import sys, time
import h5py, numpy
start = time.perf_counter()
f = h5py.File(sys.argv[1], "r")
found = []
f.visititems(lambda name, item: found.append(item) if isinstance(item, h5py.Dataset) and name.split("/")[-1] == "images" else None)
images = found[0]
opened = time.perf_counter()
first = images[int(sys.argv[2]), :]
read = time.perf_counter()
again = images[int(sys.argv[2]), :]
repeated = time.perf_counter()
other = images[int(sys.argv[3]), :]
second = time.perf_counter()
print("%.4f,%.4f,%.4f,%.4f" % tuple(1000.0 * t for t in (opened - start, read - opened, repeated - read, second - repeated)))
"""


def run(command):
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout.strip().splitlines()[-1]
    return [float(v) for v in out.split(",")]


def medians(rows):
    return [statistics.median(column) for column in zip(*rows)]


def main():
    folder = os.environ.get("TAVRI_BENCH_FOLDER", tempfile.gettempdir())
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--file", default=os.path.join(folder, "tavri-segmentation-bench",
                                                       "segmentation-100000x10000.tvl"))
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--probe")
    parser.add_argument("--bins", type=int, default=10000)
    args = parser.parse_args()
    with open("/proc/loadavg") as load:
        before = load.read().split()[0]
    ours, theirs = [], []
    for k in range(args.runs):
        # The bins move from run to run, as a user picks new m/z values.
        bin_, second = str(977 * (k + 1) % args.bins), str((977 * (k + 1) + 5003) % args.bins)
        theirs.append(run([sys.executable, "-c", CHILD, args.file, bin_, second]))
        if args.probe:
            ours.append(run([args.probe, args.file, bin_, second]))
    with open("/proc/loadavg") as load:
        after = load.read().split()[0]
    print("name,open_ms,first_ms,repeat_ms,second_ms")
    print("H5pyFirstIonImage," + ",".join("%.3f" % v for v in medians(theirs)))
    if ours:
        print("ProbeFirstIonImage," + ",".join("%.3f" % v for v in medians(ours)))
        ratios = [a / b for a, b in zip(medians(ours), medians(theirs))]
        print("ratio," + ",".join("%.2f" % v for v in ratios))
    print("load average %s before, %s after, %d runs per side" % (before, after, args.runs))


if __name__ == "__main__":
    main()

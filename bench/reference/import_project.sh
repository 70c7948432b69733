#!/bin/sh
# Reference for ImportProjectRun (bench/importer/ImportProjectBench.cpp): the direct import of
# the same generated data set (ImportRun, uncompressed, as the automatic decisions choose for
# it), each case in a process of its own so that every peak resident memory is its run's own;
# prints name,n,d,threads,seconds,peak_rss_MB per run, the import project's beside the direct
# (the log's lines on standard output are skipped).
#
#   bench/reference/import_project.sh [spectra] [bins] [benchmark executable]
#
# Defaults: 20000 spectra of 10000 bins, build/bench/tavri_importer_bench. The full size of the
# aim is 100000 x 10000 (a 4 GB ".ibd" and a project of 8 GB; TAVRI_BENCH_FOLDER names the folder).
set -eu
spectra=${1:-${TAVRI_BENCH_BUILD_SPECTRA:-20000}}
bins=${2:-${TAVRI_BENCH_BUILD_BINS:-10000}}
bench=${3:-build/bench/tavri_importer_bench}
export TAVRI_BENCH_BUILD_SPECTRA="$spectra" TAVRI_BENCH_BUILD_BINS="$bins"
for processed in 0 1; do
  for filter in "ImportRun/processed:$processed/compressed:0" "ImportProjectRun/processed:$processed"; do
    "$bench" --benchmark_filter="^$filter/" --benchmark_format=csv 2>/dev/null |
      python3 -c '
import csv, sys
f, n, d = sys.argv[1:4]
rows = csv.reader(line for line in sys.stdin if line.startswith(("name,", "\"")))
header = next(rows)
for row in rows:
    value = dict(zip(header, row))
    print("%s,%s,%s,1,%.3f,%.0f" % (f, n, d, float(value["real_time"]), float(value["peak_rss_MB"])))
' "$filter" "$spectra" "$bins"
  done
done

#!/bin/sh
# The import of one generated imzML data set side by side: ImportFile (the program's import,
# bench/importer/ImportRunBench.cpp) and reference/imzml_import.py (plain NumPy reading and
# h5py writing), each repetition in processes of their own, in turn, so that both meet the same
# page cache and load. The data set is written once by bench/generate_imzml.py into the folder
# and removed at the end. Prints name,n,d,threads,seconds,peak_rss_MB,load per run (load: the
# one-minute load average as the run started).
#
#   bench/reference/imzml_import.sh [spectra] [values] [processed] [repetitions] [compressed] [sha1]
#
# Defaults: 100000 spectra of 10000 values (a 4 GB ".ibd"; 8 GB processed), continuous (0),
# 5 repetitions, uncompressed (0), no checksum of the ".ibd" in the document (0; 1 declares its
# SHA-1, as writers do, which the import then checks). TAVRI_BENCH_FOLDER names the folder
# (default /tmp), TAVRI_BENCH_EXECUTABLE the benchmark (default build/bench/tavri_importer_bench).
# Run it from the checkout.
set -eu
spectra=${1:-100000}
values=${2:-10000}
processed=${3:-0}
repetitions=${4:-5}
compressed=${5:-0}
sha1=${6:-0}
folder=${TAVRI_BENCH_FOLDER:-/tmp}
bench=${TAVRI_BENCH_EXECUTABLE:-build/bench/tavri_importer_bench}
here=$(dirname "$0")
stem="$folder/tavri-import-file-$$"
trap 'rm -f "$stem.imzML" "$stem.ibd"' EXIT
if [ "$processed" = 1 ]; then kind=--processed; else kind=; fi
if [ "$sha1" = 1 ]; then digest=--sha1; else digest=; fi
/usr/bin/python3 "$here/../generate_imzml.py" "$stem" --spectra "$spectra" --values "$values" $kind $digest
# The data set's own writeback would otherwise fall on the first run alone.
sync
if [ "$compressed" = 1 ]; then lz4=--compressed; else lz4=; fi
load() { cut -d' ' -f1 /proc/loadavg; }
echo "name,n,d,threads,seconds,peak_rss_MB,load"
i=0
while [ "$i" -lt "$repetitions" ]; do
  TAVRI_BENCH_IMZML="$stem.imzML" "$bench" --benchmark_filter="^ImportFile/compressed:$compressed/" \
    --benchmark_format=csv 2>/dev/null |
    /usr/bin/python3 -c '
import csv, sys
n, d, load = sys.argv[1:4]
rows = csv.reader(line for line in sys.stdin if line.startswith(("name,", "\"")))
header = next(rows)
for row in rows:
    value = dict(zip(header, row))
    if value.get("error_occurred") == "true":
        sys.exit("ImportFile: " + value["error_message"])
    print("%s,%s,%s,1,%.3f,%.0f,%s" % (value["name"], n, d, float(value["real_time"]), float(value["peak_rss_MB"]), load))
' "$spectra" "$values" "$(load)"
  /usr/bin/python3 "$here/imzml_import.py" "$stem.imzML" $lz4 --folder "$folder" | tail -n 1 |
    awk -F, -v load="$(load)" '{ printf "%s,%s,%s,%s,%s,%s,%s\n", $1, $2, $3, $4, $5, $7, load }'
  i=$((i + 1))
done

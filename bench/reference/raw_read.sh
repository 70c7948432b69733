#!/bin/sh
# Reference for ImportRun (bench/importer/ImportRunBench.cpp): reads a binary file of the size
# of the benchmark's ".ibd" raw with dd in blocks of 1 MiB, after one warm-up pass, as the
# benchmark finds its freshly written file in the page cache; prints name,n,d,threads,seconds.
#
#   bench/reference/raw_read.sh [spectra] [bins] [folder]
#
# Defaults: the benchmark's default size, 20000 spectra of 10000 bins (continuous: one m/z
# array and the intensities, 32-bit floats, after 16 bytes of UUID), in /tmp.
set -eu
spectra=${1:-${TAVRI_BENCH_BUILD_SPECTRA:-20000}}
bins=${2:-${TAVRI_BENCH_BUILD_BINS:-10000}}
folder=${3:-${TAVRI_BENCH_FOLDER:-/tmp}}
kibibytes=$(( (spectra + 1) * bins * 4 / 1024 ))
file="$folder/tavri-raw-read.$$"
trap 'rm -f "$file"' EXIT
dd if=/dev/zero of="$file" bs=1K count=$kibibytes status=none
dd if="$file" of=/dev/null bs=1M status=none
start=$(date +%s.%N)
dd if="$file" of=/dev/null bs=1M status=none
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" -v n="$spectra" -v d="$bins" \
  'BEGIN { printf "RawRead,%d,%d,1,%.3f\n", n, d, e - s }'

#!/bin/sh
# Reference for ProjectBuild (bench/storage/ProjectBuildBench.cpp): writes the bytes of the
# spectra raw with dd, once (one copy of the floats) and twice (what the project file holds),
# each flushed to the disk, and prints name,n,d,threads,seconds per run.
#
#   bench/reference/raw_write.sh [spectra] [bins] [folder]
#
# Defaults: the benchmark's default size, 20000 spectra of 10000 bins, in /tmp.
set -eu
spectra=${1:-${TAVRI_BENCH_BUILD_SPECTRA:-20000}}
bins=${2:-${TAVRI_BENCH_BUILD_BINS:-10000}}
folder=${3:-${TAVRI_BENCH_FOLDER:-/tmp}}
megabytes=$(( spectra * bins * 4 / 1048576 ))
file="$folder/tavri-raw-write.$$"
trap 'rm -f "$file"' EXIT
for copies in 1 2; do
  start=$(date +%s.%N)
  dd if=/dev/zero of="$file" bs=1M count=$(( megabytes * copies )) conv=fdatasync status=none
  end=$(date +%s.%N)
  rm -f "$file"
  awk -v s="$start" -v e="$end" -v n="$spectra" -v d="$bins" -v c="$copies" \
    'BEGIN { printf "RawWrite%dCopies,%d,%d,1,%.3f\n", c, n, d, e - s }'
done

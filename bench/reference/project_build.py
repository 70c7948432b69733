#!/usr/bin/python3
"""Reference for ProjectBuild (bench/storage/ProjectBuildBench.cpp): h5py writing the project's
two large datasets with exactly the project's layout and chunks.

    /usr/bin/python3 bench/reference/project_build.py [--spectra N] [--bins B] [--folder F]
                                                      [--compressed | --in-place]

"spectra" is N x B floats in chunks of 16 whole spectra, "images" B x N floats in chunks of 16
whole ion images, both LZ4 (HDF5 filter 32004, Debian's hdf5-filter-plugin) when compressed.
The spectra arrive one at a time, as in an import, and are written in blocks of 128. A chunk of
"images" holds 16 bins of every spectrum, so it cannot be written before the last spectrum has
arrived: the transposed blocks are buffered, as the builder must buffer them, here appended
to a temporary file of raw floats (each block bin-major), and copied into "images" in slabs
of about 1 GiB at the end, one read per block and slab. Like the benchmark, the clock stops
when the file is closed, not when the disk has the bytes (raw_write.sh's dd waits for the disk).

Uncompressed, the project itself keeps both datasets contiguous (no chunks; the bytes lie in the
same order as in chunks of whole rows), so the builder needs no temporary file there: it
gathers the ion images of 64 MiB of spectra and writes them straight into their columns of
"images". --in-place does the same with h5py, the fair reference for that path.

Prints name,n,d,threads,seconds and, on the same line, spectra/s, MB/s (one copy of the floats
per second, as the benchmark counts) and the peak resident memory in MB.

NumPy hands large arrays to glibc's malloc, which serves them with fresh mmap pages above
MALLOC_MMAP_THRESHOLD_ (128 KiB unless the threshold has adapted): every block then costs page
faults. Run once as it is and once with MALLOC_MMAP_THRESHOLD_=1073741824 in the environment
to see what that costs here (see bench/README.md).
"""

import argparse
import os
import resource
import tempfile
import time

import h5py
import numpy as np

BLOCK = 128
CHUNK_ROWS = 16
LZ4 = 32004
GROUP_BYTES = 64 * 1024 * 1024


def spectra_source(bins, seed=2017):
    """A few templates with noise: generating a spectrum costs little, as in the benchmark."""
    rng = np.random.default_rng(seed)
    b = np.arange(bins, dtype=np.float32)
    templates = []
    for _ in range(4):
        t = 50.0 * np.exp(-b / bins)
        for centre, height in zip(rng.random(40) * bins, 20.0 + 500.0 * rng.random(40)):
            d = np.arange(-12, 13)
            j = int(centre) + d
            keep = (j >= 0) & (j < bins)
            t[j[keep]] += height * np.exp(-0.5 * d[keep] ** 2 / 9.0)
        templates.append(t.astype(np.float32))
    noise = (5.0 * rng.random(2 * bins)).astype(np.float32)

    def fill(spot, out):
        shift = (spot * 7919) % bins
        np.multiply(templates[spot % 4], np.float32(0.5 + (spot % 97) / 97.0), out=out)
        out += noise[shift:shift + bins]

    return fill


def dataset(file, name, shape, chunk, compressed):
    extra = {}
    if compressed:
        extra = {"compression": LZ4, "compression_opts": (chunk[0] * chunk[1],)}
    return file.create_dataset(name, shape=shape, dtype="<f4", chunks=chunk, fillvalue=None,
                               track_times=False, **extra)


def build(path, spectra, bins, compressed, fill=None):
    """fill(spot, out) writes spectrum spot into out; the generated spectra by default."""
    fill = fill or spectra_source(bins)
    block = np.empty((BLOCK, bins), dtype=np.float32)
    with h5py.File(path, "w", libver="latest", rdcc_nbytes=64 * 1024 * 1024) as f:
        spectra_set = dataset(f, "spectra", (spectra, bins), (min(CHUNK_ROWS, spectra), bins), compressed)
        images_set = dataset(f, "images", (bins, spectra), (min(CHUNK_ROWS, bins), spectra), compressed)
        with tempfile.TemporaryFile(dir=os.path.dirname(path)) as buffer_file:
            # Each block's ion images, bin-major, appended to the buffer file.
            blocks = []
            count = 0
            for spot in range(spectra):
                fill(spot, block[count])
                count += 1
                if count == BLOCK or spot + 1 == spectra:
                    first = blocks[-1][0] + blocks[-1][1] if blocks else 0
                    spectra_set[first:first + count] = block[:count]
                    buffer_file.write(np.ascontiguousarray(block[:count].T).data)
                    blocks.append((first, count))
                    count = 0
            # Slabs of about 1 GiB, whole chunks of 16 ion images each: one read per block.
            rows = max(CHUNK_ROWS, (2 ** 30 // (4 * spectra)) // CHUNK_ROWS * CHUNK_ROWS)
            slab = np.empty((min(rows, bins), spectra), dtype=np.float32)
            for top in range(0, bins, rows):
                height = min(rows, bins - top)
                for first, count in blocks:
                    buffer_file.seek(4 * (first * bins + top * count))
                    part = np.fromfile(buffer_file, dtype=np.float32, count=height * count)
                    slab[:height, first:first + count] = part.reshape(height, count)
                images_set[top:top + height] = slab[:height]


def build_in_place(path, spectra, bins, fill=None):
    """Uncompressed, as the project stores it: both datasets contiguous, and the ion images of
    64 MiB of spectra gathered in memory and written straight into their columns of "images",
    without HDF5's data sieve (which would read and rewrite 64 KiB around every row piece)."""
    fill = fill or spectra_source(bins)
    block = np.empty((BLOCK, bins), dtype=np.float32)
    group_spectra = max(1, min(GROUP_BYTES // (4 * bins) // BLOCK, -(-spectra // BLOCK))) * BLOCK
    group = np.empty((bins, group_spectra), dtype=np.float32)
    access = h5py.h5p.create(h5py.h5p.FILE_ACCESS)
    access.set_libver_bounds(h5py.h5f.LIBVER_LATEST, h5py.h5f.LIBVER_LATEST)
    access.set_sieve_buf_size(0)
    with h5py.File(h5py.h5f.create(path.encode(), h5py.h5f.ACC_TRUNC, fapl=access)) as f:
        spectra_set = f.create_dataset("spectra", shape=(spectra, bins), dtype="<f4", track_times=False)
        images_set = f.create_dataset("images", shape=(bins, spectra), dtype="<f4", track_times=False)
        count = 0
        grouped = 0
        for spot in range(spectra):
            fill(spot, block[count])
            count += 1
            if count == BLOCK or spot + 1 == spectra:
                first = spot + 1 - count
                spectra_set[first:first + count] = block[:count]
                group[:, grouped:grouped + count] = block[:count].T
                grouped += count
                if grouped == group_spectra or spot + 1 == spectra:
                    start = spot + 1 - grouped
                    part = group if grouped == group_spectra else np.ascontiguousarray(group[:, :grouped])
                    images_set[:, start:start + grouped] = part
                    grouped = 0
                count = 0


def size_arguments(description, in_place=False):
    """--spectra, --bins, --folder and --compressed, defaulting to the benchmark's variables;
    --in-place too for the build itself."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--spectra", type=int, default=int(os.environ.get("TAVRI_BENCH_BUILD_SPECTRA", 20000)))
    parser.add_argument("--bins", type=int, default=int(os.environ.get("TAVRI_BENCH_BUILD_BINS", 10000)))
    parser.add_argument("--folder", default=os.environ.get("TAVRI_BENCH_FOLDER", tempfile.gettempdir()))
    parser.add_argument("--compressed", action="store_true")
    if in_place:
        parser.add_argument("--in-place", action="store_true",
                            help="uncompressed only: contiguous datasets, ion images written in place")
    args = parser.parse_args()
    if in_place and args.in_place and args.compressed:
        parser.error("--in-place writes uncompressed datasets only")
    return args


def main():
    args = size_arguments(__doc__.splitlines()[0], in_place=True)
    path = os.path.join(args.folder, f"tavri-h5py-build.{os.getpid()}.h5")
    try:
        start = time.perf_counter()
        if args.in_place:
            build_in_place(path, args.spectra, args.bins)
        else:
            build(path, args.spectra, args.bins, args.compressed)
        seconds = time.perf_counter() - start
    finally:
        if os.path.exists(path):
            os.remove(path)
    megabytes = args.spectra * args.bins * 4 / 1e6
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    name = "H5pyProjectBuild/compressed:" + ("1" if args.compressed else "0") + ("/in_place" if args.in_place else "")
    print("name,n,d,threads,seconds,spectra_per_s,MB_per_s,peak_rss_MB")
    print(f"{name},{args.spectra},{args.bins},1,{seconds:.3f},{args.spectra / seconds:.0f},"
          f"{megabytes / seconds:.1f},{peak:.0f}", flush=True)


if __name__ == "__main__":
    main()

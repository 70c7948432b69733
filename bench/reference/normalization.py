#!/usr/bin/python3
"""Reference for NormalizationTool (bench/tools/NormalizationBench.cpp): h5py and NumPy doing
the same three passes over a project's "spectra" dataset, beside a plain read pass.

    /usr/bin/python3 bench/reference/normalization.py [--spectra N] [--bins B] [--folder F] [--compressed]

The dataset is written as project_build.py writes it (N x B floats, chunks of 16 spectra, LZ4
when compressed). Timed: a read pass in blocks of 16 spectra; then the normalisation as the
import runs it: the mean spectrum (the reference), the total-ion-count and root-mean-square
factors of every spectrum divided by the reference's norms (blocks of 128 spectra; zero,
subnormal and non-finite factors become 1), and the mean spectra (mean, variance, maximum)
under both normalisations.

Prints name,n,d,threads,seconds,spectra_per_s for each.
"""

import os
import tempfile
import time

import h5py
import numpy as np

from project_build import CHUNK_ROWS, dataset, size_arguments, spectra_source

READ_BLOCK = 16
BLOCK = 128


def write(path, spectra, bins, compressed):
    fill = spectra_source(bins)
    block = np.empty((BLOCK, bins), dtype=np.float32)
    with h5py.File(path, "w", libver="latest") as f:
        out = dataset(f, "spectra", (spectra, bins), (min(CHUNK_ROWS, spectra), bins), compressed)
        for first in range(0, spectra, BLOCK):
            count = min(BLOCK, spectra - first)
            for k in range(count):
                fill(first + k, block[k])
            out[first:first + count] = block[:count]


def blocks(data, size):
    for first in range(0, data.shape[0], size):
        yield data[first:first + size]


def read_pass(data):
    for block in blocks(data, READ_BLOCK):
        block.sum()


def normalize(data):
    spectra, bins = data.shape
    total = np.zeros(bins)
    for block in blocks(data, READ_BLOCK):
        total += block.sum(axis=0, dtype=np.float64)
    reference = total / spectra
    ref_tic = np.abs(reference).sum() or 1.0
    ref_rms = np.sqrt((reference * reference).mean()) or 1.0
    factors = []
    for block in blocks(data, BLOCK):
        b = block.astype(np.float64)
        tic = (np.abs(b).sum(axis=1) / ref_tic).astype(np.float32)
        rms = (np.sqrt((b * b).mean(axis=1)) / ref_rms).astype(np.float32)
        factors.append((tic, rms))
    tic = np.concatenate([f[0] for f in factors]).astype(np.float64)
    rms = np.concatenate([f[1] for f in factors]).astype(np.float64)
    for f in (tic, rms):
        f[~np.isfinite(f) | (np.abs(f) < np.finfo(np.float32).tiny)] = 1.0
    sums = [np.zeros(bins) for _ in range(6)]
    first = 0
    for block in blocks(data, READ_BLOCK):
        b = block.astype(np.float64)
        for k, f in enumerate((tic, rms)):
            x = b / f[first:first + len(b), None]
            sums[3 * k] += x.sum(axis=0)
            sums[3 * k + 1] += (x * x).sum(axis=0)
            np.maximum(sums[3 * k + 2], x.max(axis=0), out=sums[3 * k + 2])
        first += len(b)
    return tic, rms


def main():
    args = size_arguments(__doc__.splitlines()[0])
    path = os.path.join(args.folder, f"tavri-h5py-normalization.{os.getpid()}.h5")
    suffix = "/compressed:" + ("1" if args.compressed else "0")
    print("name,n,d,threads,seconds,spectra_per_s")
    try:
        write(path, args.spectra, args.bins, args.compressed)
        with h5py.File(path, "r") as f:
            for name, run in (("H5pyReadAllSpectra", read_pass), ("NumpyNormalization", normalize)):
                start = time.perf_counter()
                run(f["spectra"])
                seconds = time.perf_counter() - start
                print(f"{name}{suffix},{args.spectra},{args.bins},1,{seconds:.3f},{args.spectra / seconds:.0f}",
                      flush=True)
    finally:
        if os.path.exists(path):
            os.remove(path)


if __name__ == "__main__":
    main()

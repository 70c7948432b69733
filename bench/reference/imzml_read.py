#!/usr/bin/env python3
"""Reference for ImzmlRead (bench/importer/ImzmlReadBench.cpp): writes the same binary file
layout (16 UUID bytes, then 32-bit float m/z and intensity arrays, continuous or processed),
reads it raw in blocks of 1 MiB once to warm the page cache, then times reading every spectrum
through numpy.memmap (m/z widened to float64, intensities copied) and the raw read again.
Prints name,n,d,threads,seconds per run.

    /usr/bin/python3 bench/reference/imzml_read.py [spectra] [values] [folder]

Defaults: the benchmark's default size, 20000 spectra of 10000 values, in the system's
temporary folder. The file is removed at the end.
"""
import os
import sys
import tempfile
import time

import numpy as np


def main():
    spectra = int(sys.argv[1]) if len(sys.argv) > 1 else int(os.environ.get("TAVRI_BENCH_IMZML_SPECTRA", 20000))
    values = int(sys.argv[2]) if len(sys.argv) > 2 else int(os.environ.get("TAVRI_BENCH_IMZML_VALUES", 10000))
    folder = sys.argv[3] if len(sys.argv) > 3 else os.environ.get("TAVRI_BENCH_FOLDER", tempfile.gettempdir())
    mz = (100.0 + 0.1 * np.arange(values)).astype(np.float32)
    for processed in (False, True):
        path = os.path.join(folder, "tavri-imzml-read-ref-%d.ibd" % os.getpid())
        try:
            offsets = []
            with open(path, "wb") as ibd:
                ibd.write(bytes(16))
                offset = 16
                mz_offset = 16
                for k in range(spectra):
                    if processed or k == 0:
                        mz_offset = offset
                        ibd.write(mz.tobytes())
                        offset += mz.nbytes
                    ibd.write(((k + np.arange(values)) % 1000).astype(np.float32).tobytes())
                    offsets.append((mz_offset, offset))
                    offset += mz.nbytes

            def raw_read():
                with open(path, "rb", buffering=0) as f:
                    while f.read(1 << 20):
                        pass

            raw_read()
            data = np.memmap(path, dtype=np.uint8, mode="r")
            start = time.perf_counter()
            for mz_at, intensity_at in offsets:
                np.frombuffer(data, np.float32, values, mz_at).astype(np.float64)
                np.frombuffer(data, np.float32, values, intensity_at).copy()
            spectra_seconds = time.perf_counter() - start
            del data
            start = time.perf_counter()
            raw_read()
            raw_seconds = time.perf_counter() - start
            kind = "Processed" if processed else "Continuous"
            print("ImzmlReadNumpy%s,%d,%d,1,%.3f" % (kind, spectra, values, spectra_seconds))
            print("ImzmlRawRead%s,%d,%d,1,%.3f" % (kind, spectra, values, raw_seconds))
        finally:
            if os.path.exists(path):
                os.remove(path)


if __name__ == "__main__":
    main()

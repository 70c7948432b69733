#!/usr/bin/python3
"""Reference timings for bench/io/RegionMetaKeysBench.cpp on the files it leaves behind.

Python's json reads each file of one region with 10^4, 10^5 and 10^6 meta keys, plain keys and
keys of one group, and gathers the region's meta keys into a dict, as the reader gathers them
into the region's record. Prints name,keys,grouped,seconds,peak_mib per file; peak_mib is the
process's high-water mark so far. Run the benchmark first (it writes the files once):

    build/bench/tavri_io_bench --benchmark_filter=RegionExchangeReadMetaKeys
    /usr/bin/python3 bench/reference/region_meta_keys.py [FOLDER]

FOLDER defaults to tavri-region-meta-keys/ in TAVRI_BENCH_FOLDER or the temporary folder.
"""
import json
import os
import resource
import sys
import tempfile
import time


def peak_mib():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0


def main(folder):
    for grouped in (0, 1):
        for keys in (10000, 100000, 1000000):
            name = os.path.join(folder, f"{'grouped' if grouped else 'plain'}-{keys}.tvx")
            if not os.path.exists(name):
                print(f"missing {name}: run the benchmark first", file=sys.stderr)
                continue
            start = time.perf_counter()
            with open(name, "rb") as f:
                document = json.loads(f.read())
            meta = dict(document["data"]["regions"][0]["metaInformation"].items())
            seconds = time.perf_counter() - start
            if len(meta) != keys + 1:
                raise SystemExit(f"{name}: {len(meta)} meta keys")
            print(f"read_meta_keys,{keys},{grouped},{seconds:.3f},{peak_mib():.0f}")
            del document, meta


if __name__ == "__main__":
    default = os.path.join(os.environ.get("TAVRI_BENCH_FOLDER", tempfile.gettempdir()), "tavri-region-meta-keys")
    main(sys.argv[1] if len(sys.argv) > 1 else default)

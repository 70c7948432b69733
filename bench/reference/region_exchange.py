#!/usr/bin/python3
"""Reference timings for bench/io/RegionExchangeBench.cpp on the files it leaves behind.

Python's json and zlib read the plain and the compressed file, then write the same document
back in the pretty form (indent 4) plain and compressed. Prints name,regions,points,seconds,peak_mib
per step; peak_mib is the process's high-water mark so far.

    build/bench/tavri_io_bench && bench/reference/region_exchange.py /tmp/tavri-region-exchange
"""
import json
import os
import resource
import sys
import time
import zlib


def peak_mib():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0


def report(name, document, seconds):
    regions = document["data"]["regions"][0]["subRegions"]
    points = sum(len(p) for r in regions for p in r["polygons"].values())
    print(f"{name},{len(regions)},{points},{seconds:.3f},{peak_mib():.0f}")


def main(folder):
    start = time.perf_counter()
    with open(os.path.join(folder, "regions-plain.tvx"), "rb") as f:
        document = json.loads(f.read())
    report("read_plain", document, time.perf_counter() - start)
    del document

    start = time.perf_counter()
    with open(os.path.join(folder, "regions-compressed.tvx"), "rb") as f:
        document = json.loads(zlib.decompress(f.read()))
    report("read_compressed", document, time.perf_counter() - start)

    start = time.perf_counter()
    text = (json.dumps(document, indent=4, ensure_ascii=False).replace("/", "\\/") + "\n").encode()
    with open(os.path.join(folder, "reference-plain.tvx"), "wb") as f:
        f.write(text)
    report("write_plain", document, time.perf_counter() - start)

    start = time.perf_counter()
    text = (json.dumps(document, indent=4, ensure_ascii=False).replace("/", "\\/") + "\n").encode()
    with open(os.path.join(folder, "reference-compressed.tvx"), "wb") as f:
        f.write(zlib.compress(text))
    report("write_compressed", document, time.perf_counter() - start)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "/tmp/tavri-region-exchange")

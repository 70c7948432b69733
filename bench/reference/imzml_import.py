#!/usr/bin/python3
"""Reference for ImportFile (bench/importer/ImportRunBench.cpp): the script a scientist would
write to turn an imzML data set into the project's two large datasets. The imzML reading is
plain Python and NumPy in the way of pyimzML (not a Debian package): the document is walked
with ElementTree's iterparse for the offsets, lengths and number types of every spectrum's
arrays (referenceable parameter groups resolved), then each spectrum is read with a seek and
numpy.fromfile, m/z array and intensities, one spectrum after another. h5py writes "spectra"
and "images" as project_build.py does: uncompressed contiguous and in place by default,
LZ4-chunked through a temporary file with --compressed.

    /usr/bin/python3 bench/reference/imzml_import.py FILE.imzML [--compressed] [--folder F]

A processed file is rebinned onto the first spectrum's m/z values with numpy.bincount (each
value to the nearest target point); a continuous one is written as read. Prints
name,n,d,threads,seconds,parse_s,peak_rss_MB (the seconds include the parse). The data set
comes from bench/generate_imzml.py; the written file is removed at the end.
"""

import argparse
import os
import resource
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from project_build import build, build_in_place  # noqa: E402

TYPES = {"MS:1000521": np.float32, "MS:1000523": np.float64, "MS:1000519": np.int32, "MS:1000522": np.int64}


def local(tag):
    return tag.rsplit("}", 1)[-1]


def parse(path):
    """(continuous, [(x, y, mz offset, mz length, mz type, intensity offset, length, type)])."""
    groups = {}
    spectra = []
    continuous = None
    for event, element in ElementTree.iterparse(path, events=("end",)):
        name = local(element.tag)
        if name == "referenceableParamGroup":
            groups[element.get("id")] = {p.get("accession"): p.get("value") for p in element if local(p.tag) == "cvParam"}
        elif name == "fileContent":
            accessions = {p.get("accession") for p in element}
            continuous = "IMS:1000030" in accessions
        elif name == "spectrum":
            terms = {}
            for p in element.iter():
                if local(p.tag) == "cvParam":
                    terms[p.get("accession")] = p.get("value")
            arrays = {}
            for array in element.iter():
                if local(array.tag) != "binaryDataArray":
                    continue
                params = {}
                for child in array:
                    if local(child.tag) == "referenceableParamGroupRef":
                        params.update(groups[child.get("ref")])
                    elif local(child.tag) == "cvParam":
                        params[child.get("accession")] = child.get("value")
                kind = "mz" if "MS:1000514" in params else "int"
                dtype = next(TYPES[a] for a in TYPES if a in params)
                arrays[kind] = (int(params["IMS:1000102"]), int(params["IMS:1000103"]), dtype)
            spectra.append((int(terms["IMS:1000050"]), int(terms["IMS:1000051"])) + arrays["mz"] + arrays["int"])
            element.clear()
    return continuous, spectra


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("imzml")
    parser.add_argument("--compressed", action="store_true")
    parser.add_argument("--folder", default=os.environ.get("TAVRI_BENCH_FOLDER", tempfile.gettempdir()))
    args = parser.parse_args()
    out = os.path.join(args.folder, f"tavri-h5py-import.{os.getpid()}.h5")
    start = time.perf_counter()
    continuous, spectra = parse(args.imzml)
    parse_seconds = time.perf_counter() - start
    ibd = open(os.path.splitext(args.imzml)[0] + ".ibd", "rb")

    def read(spot):
        _, _, mz_at, mz_count, mz_type, at, count, dtype = spectra[spot]
        ibd.seek(mz_at)
        mz = np.fromfile(ibd, dtype=mz_type, count=mz_count)
        ibd.seek(at)
        return mz, np.fromfile(ibd, dtype=dtype, count=count)

    target, _ = read(0)
    edges = (target[1:].astype(np.float64) + target[:-1]) / 2.0
    bins = len(target)

    def fill(spot, row):
        mz, intensities = read(spot)
        if continuous:
            row[:] = intensities
        else:
            row[:] = np.bincount(np.searchsorted(edges, mz), weights=intensities, minlength=bins)[:bins]

    try:
        if args.compressed:
            build(out, len(spectra), bins, True, fill)
        else:
            build_in_place(out, len(spectra), bins, fill)
        seconds = time.perf_counter() - start
    finally:
        ibd.close()
        if os.path.exists(out):
            os.remove(out)
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    name = ("H5pyImport" + ("Continuous" if continuous else "ProcessedBincount") +
            "/compressed:" + ("1" if args.compressed else "0"))
    print("name,n,d,threads,seconds,parse_s,peak_rss_MB")
    print(f"{name},{len(spectra)},{bins},1,{seconds:.3f},{parse_seconds:.3f},{peak:.0f}", flush=True)


if __name__ == "__main__":
    main()

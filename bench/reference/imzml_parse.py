#!/usr/bin/env python3
"""Reference for ImzmlParse (bench/importer/ImzmlParseBench.cpp): parses the document the
benchmark wrote with Python's SAX parser (expat), collecting per spectrum the same numbers the
model keeps (position, offsets, lengths), and prints name,n,d,threads,seconds and the peak
resident memory.

    bench/reference/imzml_parse.py [spectra] [folder]
"""
import os
import resource
import sys
import time
import xml.sax

spectra = int(sys.argv[1]) if len(sys.argv) > 1 else int(os.environ.get("TAVRI_BENCH_IMZML_SPECTRA", 1000000))
folder = sys.argv[2] if len(sys.argv) > 2 else os.environ.get("TAVRI_BENCH_FOLDER", "/tmp")
path = os.path.join(folder, "tavri-imzml-parse-%d.imzML" % spectra)

WANTED = {"IMS:1000050", "IMS:1000051", "IMS:1000102", "IMS:1000103", "IMS:1000104", "MS:1000285"}


class Handler(xml.sax.ContentHandler):
    def __init__(self):
        super().__init__()
        self.spectra = []
        self.current = None

    def startElement(self, name, attrs):
        if name == "spectrum":
            self.current = []
        elif name == "cvParam" and self.current is not None and attrs.get("accession") in WANTED:
            self.current.append(int(float(attrs.get("value"))))

    def endElement(self, name):
        if name == "spectrum":
            self.spectra.append(tuple(self.current))
            self.current = None


start = time.perf_counter()
handler = Handler()
xml.sax.parse(path, handler)
seconds = time.perf_counter() - start
assert len(handler.spectra) == spectra, len(handler.spectra)
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
print("ImzmlParseExpat,%d,8,1,%.3f,peak_rss_MB=%.0f" % (spectra, seconds, peak))

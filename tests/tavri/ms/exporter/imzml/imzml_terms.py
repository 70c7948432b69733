#!/usr/bin/python3
"""Checks every term name of an imzML document against the published vocabularies: PSI-MS
3.66.1 (Debian's python3-pymzml), the unit ontology (Debian's openms-common) and the imaging
MS names of the imzML 1.1 text. Prints one line per mismatch and "ok" when there is none.

    imzml_terms.py file.imzML
"""
import gzip
import re
import sys
import xml.etree.ElementTree as ET

IMS = {
    "IMS:1000030": "continuous", "IMS:1000031": "processed", "IMS:1000042": "max count of pixels x",
    "IMS:1000043": "max count of pixels y", "IMS:1000044": "max dimension x", "IMS:1000045": "max dimension y",
    "IMS:1000046": "pixel size x", "IMS:1000047": "pixel size y", "IMS:1000050": "position x",
    "IMS:1000051": "position y", "IMS:1000053": "absolute position offset x",
    "IMS:1000054": "absolute position offset y", "IMS:1000080": "universally unique identifier",
    "IMS:1000090": "ibd MD5", "IMS:1000101": "external data", "IMS:1000102": "external offset",
    "IMS:1000103": "external array length", "IMS:1000104": "external encoded length",
    "IMS:1000400": "bottom up", "IMS:1000401": "top down", "IMS:1000404": "no direction",
    "IMS:1000410": "meandering", "IMS:1000412": "random access", "IMS:1000413": "flyback",
    "IMS:1000480": "horizontal line scan", "IMS:1000490": "linescan right left",
    "IMS:1000491": "linescan left right",
}


def obo_names(text):
    names = {}
    for block in text.split("[Term]")[1:]:
        term = re.search(r"^id: (\S+)", block, re.M)
        name = re.search(r"^name: (.*)$", block, re.M)
        if term and name:
            names[term.group(1)] = name.group(1).strip()
    return names


names = dict(IMS)
with gzip.open("/usr/lib/python3/dist-packages/pymzml/obo/psi-ms-3.66.1.obo.gz", "rt", encoding="utf-8") as f:
    names.update({k: v for k, v in obo_names(f.read()).items() if k.startswith("MS:")})
with open("/usr/share/openms/CV/unit.obo", encoding="utf-8") as f:
    names.update({k: v for k, v in obo_names(f.read()).items() if k.startswith("UO:")})

bad = []
for param in ET.parse(sys.argv[1]).getroot().iter("{http://psi.hupo.org/ms/mzml}cvParam"):
    for accession, name in ((param.get("accession"), param.get("name")),
                            (param.get("unitAccession"), param.get("unitName"))):
        if accession is not None and names.get(accession) != name:
            bad.append("%s: %r, vocabulary %r" % (accession, name, names.get(accession)))
        if accession is not None and param.get("cvRef" if name == param.get("name") else "unitCvRef") != accession.split(":")[0]:
            bad.append("%s: cvRef" % accession)
print("\n".join(sorted(set(bad))) if bad else "ok")

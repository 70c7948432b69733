#!/usr/bin/python3
"""Reads an imzML pair with the standard library alone, as another program would, and prints
what it found, one line per item: the checks of the binary data file (UUID, MD5), the document's settings
and every spectrum with its position, spot id and values.

    read_imzml.py file.imzML file.ibd
"""
import hashlib
import struct
import sys
import uuid
import xml.etree.ElementTree as ET

NS = {"m": "http://psi.hupo.org/ms/mzml"}


def params(element):
    """accession -> value of the element's cvParams, referenced groups included."""
    found = {}
    for ref in element.findall("m:referenceableParamGroupRef", NS):
        found.update(groups[ref.get("ref")])
    for param in element.findall("m:cvParam", NS):
        found[param.get("accession")] = param.get("value")
    return found


def cv_text(element):
    return " ".join(p.get("accession") + ("=" + p.get("value") if p.get("value") is not None else "")
                    for p in element.findall("m:cvParam", NS))


def number(value):
    return str(int(value)) if value == int(value) else repr(value)


document = ET.parse(sys.argv[1]).getroot()
ibd = open(sys.argv[2], "rb").read()
groups = {g.get("id"): {p.get("accession"): p.get("value") for p in g.findall("m:cvParam", NS)}
          for g in document.findall("m:referenceableParamGroupList/m:referenceableParamGroup", NS)}

content = params(document.find("m:fileDescription/m:fileContent", NS))
identifier = uuid.UUID(content["IMS:1000080"])
print("uuid", "matches" if identifier.bytes == ibd[:16] else "differs", "version", identifier.version,
      "braced" if content["IMS:1000080"] == "{%s}" % identifier else "unbraced")
print("md5", "none" if "IMS:1000090" not in content else
      "matches" if content["IMS:1000090"] == hashlib.md5(ibd).hexdigest().upper() else "differs")
print("mode", "continuous" if "IMS:1000030" in content else "processed" if "IMS:1000031" in content else "none")
print("cvList", " ".join(cv.get("id") + "=" + cv.get("version") for cv in document.findall("m:cvList/m:cv", NS)))
for group in document.findall("m:referenceableParamGroupList/m:referenceableParamGroup", NS):
    print("group", group.get("id"), cv_text(group))
print("scanSettings", cv_text(document.find("m:scanSettingsList/m:scanSettings", NS)))
configuration = document.find("m:instrumentConfigurationList/m:instrumentConfiguration", NS)
print("instrument", cv_text(configuration), " ".join(
    c.tag.split("}")[1] + ":" + cv_text(c) for c in configuration.find("m:componentList", NS)))
spectrum_list = document.find("m:run/m:spectrumList", NS)
print("count", spectrum_list.get("count"))
for spectrum in spectrum_list.findall("m:spectrum", NS):
    scan = spectrum.find("m:scanList/m:scan", NS)
    position = params(scan)
    world = {u.get("name"): u.get("value") for u in scan.findall("m:userParam", NS)}
    line = ["spectrum", spectrum.get("id"), spectrum.get("index"), str(spectrum.get("spotID")),
            "x=" + position["IMS:1000050"], "y=" + position["IMS:1000051"],
            "world=" + (",".join(world[k] for k in ("3DPositionX", "3DPositionY", "3DPositionZ"))
                        if "3DPositionX" in world else "none")]
    for array in spectrum.findall("m:binaryDataArrayList/m:binaryDataArray", NS):
        p = params(array)
        length, encoded, offset = int(p["IMS:1000103"]), int(p["IMS:1000104"]), int(p["IMS:1000102"])
        code, size = ("<d", 8) if "MS:1000523" in p else ("<f", 4)
        assert encoded == size * length and offset + encoded <= len(ibd), (offset, encoded, len(ibd))
        values = [v[0] for v in struct.iter_unpack(code, ibd[offset:offset + encoded])]
        line.append(("mz=" if "MS:1000514" in p else "intensities=") + ",".join(number(v) for v in values))
    print(" ".join(line))

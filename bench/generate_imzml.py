#!/usr/bin/python3
"""Writes a large imzML pair for the import benchmarks (ImportFile of tavri_importer_bench,
reference/imzml_import.py): the same layout and values as the benchmarks' own generator
(bench/importer/ImzmlBenchData.h), at any size.

    /usr/bin/python3 bench/generate_imzml.py STEM [--spectra N] [--values V] [--processed] [--sha1]

writes STEM.imzML and STEM.ibd: 16 UUID bytes, then 32-bit float arrays, one m/z array shared by
every spectrum (continuous) or one per spectrum (processed); m/z value i is 100 + 0.1 i (in
float arithmetic), intensity i of spectrum k is (k + i) mod 1000, spectrum k lies at pixel
(1 + k mod 400, 1 + k div 400); no total ion currents, no digest unless --sha1 declares the
".ibd"'s SHA-1 (IMS:1000091), which the import then checks. Defaults: 10^5 spectra of 10^4 values
(4 GB continuous, 8 GB processed). The files are the caller's to remove.
"""

import argparse
import hashlib

import numpy as np

# Written in place of the digest until the ".ibd" is complete.
SHA1_PLACEHOLDER = "0" * 40

UUID = bytes([0x55, 0x4a, 0x27, 0x7a, 0x79, 0x52, 0x47, 0x66, 0x1a, 0x2c, 0x06, 0x2e, 0x6d, 0x78, 0x31, 0x73])


def param(cv_ref, accession, name, value):
    return f'<cvParam cvRef="{cv_ref}" accession="{accession}" name="{name}" value="{value}"/>'


def header(spectra, processed, sha1):
    return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mzML version=\"1.1\">\n"
            "<fileDescription><fileContent>"
            "<cvParam cvRef=\"IMS\" accession=\"IMS:1000080\" name=\"universally unique identifier\" "
            "value=\"{554a277a-7952-4766-1a2c-062e6d783173}\"/>"
            + (param("IMS", "IMS:1000091", "ibd SHA-1", SHA1_PLACEHOLDER) if sha1 else "")
            + ("<cvParam cvRef=\"IMS\" accession=\"IMS:1000031\" name=\"processed\"/>" if processed else
               "<cvParam cvRef=\"IMS\" accession=\"IMS:1000030\" name=\"continuous\"/>")
            + "</fileContent></fileDescription>\n<referenceableParamGroupList count=\"3\">"
            "<referenceableParamGroup id=\"mz\"><cvParam cvRef=\"MS\" accession=\"MS:1000576\" name=\"no compression\"/>"
            "<cvParam cvRef=\"MS\" accession=\"MS:1000514\" name=\"m/z array\"/>"
            "<cvParam cvRef=\"MS\" accession=\"MS:1000521\" name=\"32-bit float\"/></referenceableParamGroup>"
            "<referenceableParamGroup id=\"int\"><cvParam cvRef=\"MS\" accession=\"MS:1000576\" name=\"no compression\"/>"
            "<cvParam cvRef=\"MS\" accession=\"MS:1000515\" name=\"intensity array\"/>"
            "<cvParam cvRef=\"MS\" accession=\"MS:1000521\" name=\"32-bit float\"/></referenceableParamGroup>"
            "<referenceableParamGroup id=\"spectrum\">"
            "<cvParam cvRef=\"MS\" accession=\"MS:1000128\" name=\"profile spectrum\"/></referenceableParamGroup>"
            "</referenceableParamGroupList>\n<scanSettingsList count=\"1\"><scanSettings id=\"s\">"
            + param("IMS", "IMS:1000046", "pixel size x", 20) + param("IMS", "IMS:1000047", "pixel size y", 20)
            + f"</scanSettings></scanSettingsList>\n<run id=\"r\"><spectrumList count=\"{spectra}\">\n")


def array(group, values, offset, nbytes):
    return (f'<binaryDataArray encodedLength="0"><referenceableParamGroupRef ref="{group}"/>'
            + param("IMS", "IMS:1000103", "external array length", values)
            + param("IMS", "IMS:1000102", "external offset", offset)
            + param("IMS", "IMS:1000104", "external encoded length", nbytes) + "</binaryDataArray>")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("stem")
    parser.add_argument("--spectra", type=int, default=100000)
    parser.add_argument("--values", type=int, default=10000)
    parser.add_argument("--processed", action="store_true")
    parser.add_argument("--sha1", action="store_true")
    args = parser.parse_args()
    spectra, values = args.spectra, args.values
    mz = np.float32(100.0) + np.float32(0.1) * np.arange(values, dtype=np.float32)
    # Spectrum k's intensities are the slice from k mod 1000 of one long cycle.
    cycle = (np.arange(values + 1000) % 1000).astype(np.float32)
    nbytes = 4 * values
    digest = hashlib.sha1()
    opening = header(spectra, args.processed, args.sha1)
    with open(args.stem + ".ibd", "wb") as ibd, open(args.stem + ".imzML", "w", encoding="utf-8") as xml:
        def write_ibd(data):
            ibd.write(data)
            if args.sha1:
                digest.update(data)

        write_ibd(UUID)
        xml.write(opening)
        offset = 16
        mz_offset = 16
        lines = []
        for k in range(spectra):
            if args.processed or k == 0:
                mz_offset = offset
                write_ibd(mz.data)
                offset += nbytes
            start = k % 1000
            write_ibd(cycle[start:start + values].data)
            lines.append(f'<spectrum id="Scan={k + 1}" index="{k}" defaultArrayLength="0">'
                         '<referenceableParamGroupRef ref="spectrum"/><scanList count="1"><scan>'
                         + param("IMS", "IMS:1000050", "position x", 1 + k % 400)
                         + param("IMS", "IMS:1000051", "position y", 1 + k // 400)
                         + '</scan></scanList><binaryDataArrayList count="2">'
                         + array("mz", values, mz_offset, nbytes) + array("int", values, offset, nbytes)
                         + "</binaryDataArrayList></spectrum>\n")
            offset += nbytes
            if len(lines) == 10000:
                xml.write("".join(lines))
                lines = []
        xml.write("".join(lines))
        xml.write("</spectrumList></run>\n</mzML>\n")
    if args.sha1:
        # The header is ASCII: the placeholder's byte offset is its index in the text.
        with open(args.stem + ".imzML", "r+b") as xml:
            xml.seek(opening.index(SHA1_PLACEHOLDER))
            xml.write(digest.hexdigest().encode("ascii"))


if __name__ == "__main__":
    main()

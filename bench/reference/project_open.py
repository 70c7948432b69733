#!/usr/bin/python3
"""Reference timings for the region chains of bench/storage/ProjectOpenBench.cpp.

Writes the same regions with h5py (a chain of nested region groups, and as many side by side,
each named by an id of a UUID's length with the tags "type", "name", "Date" and a "SpotList"),
then times a breadth-first walk over every group that reads its tags and lists its members:
the least that opening a project does per group. Prints name,n,seconds per shape.

    /usr/bin/python3 bench/reference/project_open.py
    build/bench/tavri_storage_bench --benchmark_filter='RegionChain|FlatRegions'
"""
import collections
import os
import tempfile
import time

import h5py
import numpy


def region_id(number):
    return "00000000-0000-4000-8000-%012d" % number


def add_region(parent, number, name):
    group = parent.create_group(region_id(number))
    for key, value in (("type", b"Region"), ("name", name), ("Date", b"17-03-15 10:22:33")):
        group.attrs.create(key, numpy.array([value]))
    group.create_dataset("SpotList", data=numpy.array([1], dtype="u8"))
    return group


def write(file_name, count, nested):
    with h5py.File(file_name, "w", libver="latest") as f:
        regions = f.create_group("Regions")
        parent = regions
        for number in range(count):
            group = add_region(parent, number, b"Level" if nested else b"Flat")
            if nested:
                parent = group


def walk(file_name):
    with h5py.File(file_name, "r") as f:
        pending = collections.deque([f["/"]])
        groups = 0
        while pending:
            group = pending.popleft()
            groups += 1
            dict(group.attrs)
            for member in group.values():
                if isinstance(member, h5py.Group):
                    pending.append(member)
        return groups


def main():
    print("name,n,seconds")
    with tempfile.TemporaryDirectory() as folder:
        for name, count, nested in (("RegionChain", 500, True), ("RegionChain", 1000, True),
                                    ("RegionChain", 2000, True), ("FlatRegions", 2000, False)):
            file_name = os.path.join(folder, "%s-%d.h5" % (name, count))
            write(file_name, count, nested)
            start = time.perf_counter()
            walk(file_name)
            print("%s,%d,%.3f" % (name, count, time.perf_counter() - start))


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Reference for ProjectFirstOpeningPieces10000Regions (bench/storage/ProjectFirstOpeningBench.cpp):
the HDF5 work of the stress project's first opening, piece by piece, through h5py's low-level API.

On a fresh copy of the project the benchmark writes (10^5 spots, 10^4 regions, no "Date" values)
each run times, in one process:
  open          H5Fopen with the layout's file access settings (latest format, 64 KiB metadata
                blocks), nothing else
  walk          every group from the root down, breadth first: opened by path, its attributes
                listed by name and each read as the fixed-length string it is, its links listed
                and each member's type asked by name
  update        the update's writes: per region one compact one-string dataset in the value's
                "Regions" group (the region's id, named by its hashed id) and one tag on the
                region, in the order the program writes them
  flush         H5Fflush
  copy          H5Ocopy of "/Regions" into the snapshot's group
  copy_flush    H5Fflush

What the update and the snapshot write (ids, names, tags, the snapshot's small groups) is taken
from the program's file after the same pieces (the benchmark's TAVRI_BENCH_FIRST_OPENING_KEEP
folder: pristine.tvl before, snapshot.tvl after), untimed, so that the two files hold the same
objects; --check compares them with h5dump (ids, time stamps and addresses masked).

    /usr/bin/python3 bench/reference/first_opening.py --bench build/bench/tavri_storage_bench
        [--rounds 5] [--check] [--program-cache]

runs the benchmark once to keep the files, then, round by round, one benchmark process (its 5
runs) and one process of this script (5 runs on fresh copies), and prints name,seconds per
piece and side (medians, least), and the load before and after. With --files FOLDER the kept
files are taken from there and only the script runs. --program-cache gives the file the
program's metadata cache settings (16 MiB at least) instead of HDF5's defaults.
"""

import argparse
import collections
import ctypes
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

PIECES = ["open", "walk", "update", "flush", "copy", "copy_flush"]
BENCH_PIECES = {"open_ms": "open", "update_ms": "update", "flush_ms": "flush", "snapshot_ms": "copy",
                "snapshot_flush_ms": "copy_flush"}


def cleared_copy(source, folder, name):
    """A copy of a file the benchmark copied while it was open, its open-for-writing mark cleared."""
    target = os.path.join(folder, name)
    shutil.copyfile(source, target)
    subprocess.run(["h5clear", "-s", target], check=True)
    return target


def raw_tags(obj):
    """An object's attributes as (name, size, raw bytes), in name order."""
    import numpy

    out = []
    for name in sorted(obj.attrs.keys()):
        attribute = obj.attrs.get_id(name)
        t = attribute.get_type()
        buf = numpy.empty((1,), dtype="S%d" % t.get_size())
        attribute.read(buf, mtype=t)
        out.append((name.encode(), t.get_size(), buf.tobytes()))
    return out


def read_plan(ours):
    """What the program's update and snapshot wrote, read from its file."""
    import h5py
    import numpy
    from h5py import h5s

    plan = {"groups": [], "small": [], "snapshot_groups": [], "snapshot_links": []}
    with h5py.File(ours, "r") as f:
        # The update's objects below "AttributeRegions": groups with tags, a few small datasets,
        # and the value's "Regions" group of one-string datasets.
        regions_groups = []

        def update_visit(name, item):
            path = "/AttributeRegions/" + name
            if isinstance(item, h5py.Group):
                plan["groups"].append((path, raw_tags(item)))
                if name.endswith("/Regions"):
                    regions_groups.append(path)
            elif not any(path.startswith(g + "/") for g in regions_groups):
                plan["small"].append((path, item.id.get_type(), item.shape, item.id.get_create_plist(), item[()]))

        f["AttributeRegions"].visititems(update_visit)
        # The project's own tags the update adds (its steps' marks).
        plan["root_tags"] = [tag for tag in raw_tags(f["/"]) if tag[0].startswith(b"StorageMigrations/")]
        plan["value_regions"] = regions_groups[0]
        # The link datasets: named by the region's hashed id, holding the region's id.
        plan["ids"] = {}
        values = f[plan["value_regions"]]
        for name in values.keys():
            t = values[name].id.get_type()
            buf = numpy.empty((1,), dtype="S%d" % t.get_size())
            values[name].id.read(h5s.ALL, h5s.ALL, buf, mtype=t)
            plan["ids"][buf.tobytes()] = name.encode()
        # The regions in the program's order, depth first and members in name order, each with
        # its tag's value; a region's id is its group's name.
        key = [k for k in f["Regions"].attrs.keys() if k.startswith("Attributes/")][0]
        plan["tag"] = key.encode()
        order = []

        def regions(group, path):
            tags = dict((n, raw) for n, _, raw in raw_tags(group))
            order.append((path.encode(), tags[plan["tag"]]))
            for name in sorted(group.keys()):
                if isinstance(group[name], h5py.Group):
                    regions(group[name], path + "/" + name)

        regions(f["Regions"], "/Regions")
        plan["order"] = order
        # The snapshot's own groups besides the copy, with their tags, and its hard links.
        snapshot = "/StorageSnapshots/" + list(f["StorageSnapshots"].keys())[0]
        plan["snapshot"] = snapshot
        plan["snapshot_groups"].append((snapshot, raw_tags(f[snapshot])))
        linked = []
        for collection in f[snapshot].keys():
            group = f[snapshot][collection]
            if collection == "Regions" or not isinstance(group, h5py.Group):
                continue
            plan["snapshot_groups"].append((snapshot + "/" + collection, raw_tags(group)))
            for member in group.keys():
                target = "/" + collection + "/" + member
                if member in f["/" + collection] and f[target].id == group[member].id:
                    plan["snapshot_links"].append((target, snapshot + "/" + collection + "/" + member))
                    linked.append(snapshot + "/" + collection + "/" + member)
                elif isinstance(group[member], h5py.Group):
                    plan["snapshot_groups"].append((snapshot + "/" + collection + "/" + member,
                                                    raw_tags(group[member])))
    return plan


def access_list(program_cache):
    from h5py import h5f, h5p

    fapl = h5p.create(h5p.FILE_ACCESS)
    fapl.set_libver_bounds(h5f.LIBVER_LATEST, h5f.LIBVER_LATEST)
    # Not wrapped by h5py: called in the library h5py itself loaded.
    library = ctypes.CDLL(next(line.split()[-1] for line in open("/proc/self/maps")
                               if "libhdf5" in line and "_hl" not in line))
    library.H5Pset_meta_block_size.argtypes = [ctypes.c_int64, ctypes.c_uint64]
    if library.H5Pset_meta_block_size(fapl.id, 0x10000) < 0:
        raise RuntimeError("H5Pset_meta_block_size failed")
    if program_cache:
        config = fapl.get_mdc_config()
        config.set_initial_size = True
        config.initial_size = min(config.max_size, 16 * 1024 * 1024)
        config.min_size = config.initial_size
        fapl.set_mdc_config(config)
    return fapl


def string_type(size):
    from h5py import h5t

    t = h5t.C_S1.copy()
    t.set_size(size)
    t.set_strpad(h5t.STR_NULLTERM)
    return t


def write_tags(obj, tags, space):
    import numpy
    from h5py import h5a

    for name, size, raw in tags:
        t = string_type(size)
        a = h5a.create(obj, name, t, space)
        a.write(numpy.frombuffer(raw, dtype="S%d" % size), mtype=t)


def run_once(pristine, plan, work, program_cache):
    import numpy
    from h5py import h5a, h5d, h5f, h5g, h5o, h5p, h5s

    f = os.path.join(work, "run.tvl")
    shutil.copyfile(pristine, f)
    marks = [time.perf_counter()]
    fid = h5f.open(f.encode(), h5f.ACC_RDWR, fapl=access_list(program_cache))
    marks.append(time.perf_counter())

    # The walk: breadth first from the root, as the storage's index goes.
    pending = collections.deque([b"/"])
    groups = 0
    tags = 0
    while pending:
        path = pending.popleft()
        gid = h5g.open(fid, path)
        values = {}

        def attribute(name, info):
            a = h5a.open(gid, name)
            t = a.get_type()
            buf = numpy.empty((1,), dtype="S%d" % t.get_size())
            a.read(buf, mtype=t)
            values[name] = buf
        h5a.iterate(gid, attribute, info=True)
        members = []
        gid.links.iterate(lambda name, info: members.append(name), info=True)
        below = path if path.endswith(b"/") else path + b"/"
        for name in members:
            if h5o.get_info(gid, name).type == h5o.TYPE_GROUP:
                pending.append(below + name)
        groups += 1
        tags += len(values)
    marks.append(time.perf_counter())

    # The update: its groups and small datasets as the program made them (a few), then per
    # region one link dataset and one tag.
    space = h5s.create_simple((1,))
    for path, attrs in plan["groups"]:
        write_tags(h5g.create(fid, path.encode()), attrs, space)
    for path, t, shape, dcpl, data in plan["small"]:
        s = h5s.create_simple(shape) if shape else h5s.create(h5s.SCALAR)
        d = h5d.create(fid, path.encode(), t, s, dcpl=dcpl)
        d.write(h5s.ALL, h5s.ALL, numpy.asarray(data), mtype=t)
    write_tags(fid, plan["root_tags"], space)
    dcpl = h5p.create(h5p.DATASET_CREATE)
    dcpl.set_fill_time(h5d.FILL_TIME_NEVER)
    dcpl.set_layout(h5d.COMPACT)
    dcpl.set_alloc_time(h5d.ALLOC_TIME_EARLY)
    values = h5g.open(fid, plan["value_regions"].encode())
    types = {}
    tag = plan["tag"]
    for path, value in plan["order"]:
        rid = path.rsplit(b"/", 1)[-1]
        t = types.get(len(rid))
        if t is None:
            t = types[len(rid)] = string_type(len(rid))
        d = h5d.create(values, plan["ids"][rid], t, space, dcpl=dcpl)
        d.write(h5s.ALL, h5s.ALL, numpy.frombuffer(rid, dtype="S%d" % len(rid)), mtype=t)
        vt = types.get(len(value))
        if vt is None:
            vt = types[len(value)] = string_type(len(value))
        a = h5a.create(fid, tag, vt, space, obj_name=path)
        a.write(numpy.frombuffer(value, dtype="S%d" % len(value)), mtype=vt)
    marks.append(time.perf_counter())
    h5f.flush(fid)
    marks.append(time.perf_counter())

    # The snapshot: its small groups and links (untimed), then the copy of the regions.
    for path, attrs in plan["snapshot_groups"]:
        write_tags(h5g.create(fid, path.encode()), attrs, space)
    for target, link in plan["snapshot_links"]:
        fid.links.create_hard(link.encode(), fid, target.encode())
    start = time.perf_counter()
    h5o.copy(fid, b"/Regions", fid, (plan["snapshot"] + "/Regions").encode())
    marks.append(time.perf_counter())
    h5f.flush(fid)
    marks.append(time.perf_counter())
    fid.close()
    copy = marks[5] - start
    times = {"open": marks[1] - marks[0], "walk": marks[2] - marks[1], "update": marks[3] - marks[2],
             "flush": marks[4] - marks[3], "copy": copy, "copy_flush": marks[6] - marks[5]}
    return times, f, groups, tags


def child(args):
    plan = read_plan(args.ours)
    for k in range(args.runs):
        times, made, groups, tags = run_once(args.pristine, plan, args.work, args.program_cache)
        print("script %d: " % k + " ".join("%s %.4f" % (p, times[p]) for p in PIECES) +
              " groups %d tags %d" % (groups, tags), flush=True)
    if args.keep_result:
        shutil.copyfile(made, args.keep_result)


def masked_dump(path, work, name):
    out = subprocess.run(["h5dump", path], check=True, capture_output=True, text=True).stdout.splitlines()
    lines = []
    for line in out[1:]:
        line = re.sub(r'"\d\d-\d\d-\d\d \d\d:\d\d:\d\d"', '"<time>"', line)
        line = re.sub(r"[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}", "<id>", line)
        line = re.sub(r"OBJ(ID|_ADDR)? *\d+", "OBJ <addr>", line)
        line = re.sub(r"\(\d+\)", "(<addr>)", line) if "HARDLINK" in line else line
        lines.append(line)
    target = os.path.join(work, name)
    with open(target, "w") as f:
        f.write("\n".join(lines) + "\n")
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bench")
    parser.add_argument("--files")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--program-cache", action="store_true")
    parser.add_argument("--child", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--pristine", help=argparse.SUPPRESS)
    parser.add_argument("--ours", help=argparse.SUPPRESS)
    parser.add_argument("--work", help=argparse.SUPPRESS)
    parser.add_argument("--keep-result", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.child:
        child(args)
        return
    if not args.bench and not args.files:
        parser.error("give --bench or --files")
    work = tempfile.mkdtemp(prefix="tavri-first-opening-reference-")
    try:
        filter_ = "--benchmark_filter=ProjectFirstOpeningPieces10000Regions"
        files = args.files
        if not files:
            files = os.path.join(work, "kept")
            env = dict(os.environ, TAVRI_BENCH_FIRST_OPENING_KEEP=files)
            subprocess.run([args.bench, filter_], check=True, env=env, capture_output=True)
        pristine = os.path.join(files, "pristine.tvl")
        ours = cleared_copy(os.path.join(files, "snapshot.tvl"), work, "ours.tvl")
        with open("/proc/loadavg") as load:
            before = load.read().split()[0]
        theirs, mine = [], []
        command = [sys.executable, __file__, "--child", "--pristine", pristine, "--ours", ours, "--work", work,
                   "--runs", str(args.runs)]
        if args.program_cache:
            command.append("--program-cache")
        for round_ in range(args.rounds):
            if args.bench:
                out = subprocess.run([args.bench, filter_], check=True, capture_output=True, text=True).stderr
                for line in out.splitlines():
                    if line.startswith("pieces "):
                        fields = line.split(":", 1)[1].split()
                        row = {BENCH_PIECES[fields[i]]: float(fields[i + 1]) / 1000.0
                               for i in range(0, len(fields), 2)}
                        mine.append(row)
            extra = ["--keep-result", os.path.join(work, "script.tvl")] if round_ == 0 and args.check else []
            out = subprocess.run(command + extra, check=True, stdout=subprocess.PIPE, text=True).stdout
            for line in out.splitlines():
                if line.startswith("script "):
                    fields = line.split(":", 1)[1].split()
                    theirs.append({fields[i]: float(fields[i + 1]) for i in range(0, len(fields), 2)})
        with open("/proc/loadavg") as load:
            after = load.read().split()[0]
        print("name,seconds")
        for piece in PIECES:
            values = [row[piece] for row in theirs]
            print("h5py_%s,%.4f (least %.4f)" % (piece, statistics.median(values), min(values)))
        print("h5py_sum,%.4f" % statistics.median([sum(row[p] for p in PIECES) for row in theirs]))
        if mine:
            for piece in PIECES:
                if piece == "walk":
                    continue
                values = [row[piece] for row in mine]
                label = "ours_open_with_index" if piece == "open" else "ours_" + piece
                print("%s,%.4f (least %.4f)" % (label, statistics.median(values), min(values)))
            print("ours_sum,%.4f" % statistics.median([sum(row.values()) for row in mine]))
        print("load average %s before, %s after; %d runs a side" % (before, after, len(theirs)))
        if args.check:
            a = masked_dump(os.path.join(work, "script.tvl"), work, "script.dump")
            b = masked_dump(ours, work, "ours.dump")
            if a == b:
                print("check: the script's file holds the same objects as the program's (%d lines)" % len(a))
            else:
                diff = subprocess.run(["diff", os.path.join(work, "ours.dump"), os.path.join(work, "script.dump")],
                                      capture_output=True, text=True).stdout.splitlines()
                print("check: the files differ:\n" + "\n".join(diff[:40]))
                sys.exit(1)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

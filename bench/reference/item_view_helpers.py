#!/usr/bin/python3
"""Reference timings for bench/gui/ItemViewHelpersBench.cpp.

Builds the same tree (100 folders of 100 objects) as nested Python lists and times the least
work of each figure: the recursive search keeping folders with a case-insensitive match below
them (ItemViewRecursiveFilterChange), and marking the objects of one id and putting their old
value back (ItemViewModelItemDataFilter).
Prints name,n,seconds per figure (the best of a few runs).

    /usr/bin/python3 bench/reference/item_view_helpers.py
    build/bench/tavri_gui_bench --benchmark_filter=ItemView
"""
import re
import time

FOLDERS = 100
PER_FOLDER = 100


def tree():
    return [("Folder %d" % f, [["Region %d-%d" % (f, o), (f * PER_FOLDER + o) % 50, "normal"]
                                for o in range(PER_FOLDER)]) for f in range(FOLDERS)]


def search(folders, pattern):
    expression = re.compile(pattern, re.IGNORECASE)
    shown = 0
    for name, objects in folders:
        kept = [o for o in objects if expression.search(o[0])]
        if kept or expression.search(name):
            shown += 1
    return shown


def mark(folders, wanted):
    remembered = []
    for _, objects in folders:
        for o in objects:
            if o[1] == wanted and o[2] != "bold":
                remembered.append((o, o[2]))
                o[2] = "bold"
    for o, old in remembered:
        o[2] = old


def best(function, runs=5):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        function()
        times.append(time.perf_counter() - start)
    return min(times)


if __name__ == "__main__":
    folders = tree()
    print("ItemViewRecursiveFilterChange,%d,%.6f" % (FOLDERS * PER_FOLDER,
                                                      best(lambda: search(folders, "region 7"))))
    print("ItemViewModelItemDataFilter,%d,%.6f" % (FOLDERS * PER_FOLDER, best(lambda: mark(folders, 7))))

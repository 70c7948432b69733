#!/usr/bin/python3
"""Reference timings for bench/gui/ClassTabsBench.cpp.

Holds a tree of 10^3 regions (ten groups of 99) for six class tabs as Python dicts and times
the least work of each figure: a check change that gives each of the six tabs its exclusion
set and marks its 10^3 rows (ClassTabsCheckChangeSixClasses), and "+", which copies the tree's
rows with their flags and opens the rows that the first tree has open (ClassTabsPlusSixClasses).
Prints name,n,seconds per figure (the best of a few runs).

    /usr/bin/python3 bench/reference/class_tabs.py
    build/bench/tavri_gui_bench --benchmark_filter=ClassTabs
"""
import time

CLASSES = 6
GROUPS = 10
MEMBERS = 99


def tree():
    rows = []
    for g in range(GROUPS):
        group = {"id": "g%d" % g, "name": "Group %d" % g, "checked": False, "filtered": False, "children": []}
        for m in range(MEMBERS):
            group["children"].append({"id": "r%d.%d" % (g, m), "name": "Region %d.%d" % (g, m),
                                      "checked": False, "filtered": False, "children": []})
        rows.append(group)
    return rows


def walk(rows):
    for row in rows:
        yield row
        yield from walk(row["children"])


def check_change(tabs):
    tabs[0][0]["children"][0]["checked"] = not tabs[0][0]["children"][0]["checked"]
    checked = [[row["id"] for row in walk(tab) if row["checked"]] for tab in tabs]
    for i, tab in enumerate(tabs):
        excluded = {rid for j, ids in enumerate(checked) if j != i for rid in ids}
        for row in walk(tab):
            row["filtered"] = row["id"] in excluded


def copy(rows):
    return [dict(row, children=copy(row["children"])) for row in rows]


def plus(tabs, opened):
    tab = copy(tabs[0])
    shown = set()
    for row in walk(tab):
        if row["id"] in opened:
            shown.add(row["id"])
    return tab, shown


def best(work, runs=5):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    tabs = [tree() for _ in range(CLASSES)]
    opened = {"g%d" % g for g in range(GROUPS)}
    print("ClassTabsCheckChangeSixClasses,%d,%.6f" % (CLASSES, best(lambda: check_change(tabs))))
    print("ClassTabsPlusSixClasses,%d,%.6f" % (CLASSES, best(lambda: plus(tabs, opened))))


if __name__ == "__main__":
    main()

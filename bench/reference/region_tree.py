#!/usr/bin/python3
"""Reference timings for bench/gui/RegionTreeBench.cpp.

Holds the same 10^3 regions (ten groups below the root, 99 regions below each) with ten text
attributes (each group carries "v<(g + a) % 3>", its members inherit it) as Python objects and
times the least work of each figure: building every row's eleven cell texts and sort key
(RegionTreeSetRootRegion), one case-insensitive substring search over every cell with the
ancestors of matches kept (RegionTreeWidgetSearchKeystroke), and marking every region checked
with the checked-descendant counts of its ancestors (RegionTreeWidgetCheckSubRegionsRecursively).
Prints name,n,seconds per figure (the best of a few runs).

    /usr/bin/python3 bench/reference/region_tree.py
    build/bench/tavri_gui_bench --benchmark_filter=RegionTree
"""
import time
import uuid

GROUPS = 10
MEMBERS = 99
ATTRIBUTES = 10
SEPARATOR = "\x01" * 255


class Region:
    def __init__(self, name, parent):
        self.id = str(uuid.uuid4())
        self.name = name
        self.parent = parent
        self.children = []
        self.values = {}
        self.checked = False
        self.checked_below = 0
        if parent:
            parent.children.append(self)


def project():
    root = Region("Regions", None)
    for g in range(GROUPS):
        group = Region("Group %d" % g, root)
        for a in range(ATTRIBUTES):
            group.values[a] = "v%d" % ((g + a) % 3)
        for m in range(MEMBERS):
            Region("Region %d.%d" % (g, m), group)
    return root


def walk(region):
    yield region
    for child in region.children:
        yield from walk(child)


def value(region, attribute):
    while region:
        if attribute in region.values:
            return region.values[attribute]
        region = region.parent
    return ""


def rows(root):
    return {r.id: [r.name] + [value(r, a) for a in range(ATTRIBUTES)] + [r.name + SEPARATOR + r.id] for r in walk(root)}


def search(root, cells, text):
    text = text.lower()

    def visible(region):
        shown = [c for c in region.children if visible(c)]
        return bool(shown) or any(text in cell.lower() for cell in cells[region.id][:-1])

    return visible(root)


def check(root):
    for region in walk(root):
        if region is root:
            continue
        region.checked = True
        ancestor = region.parent
        while ancestor:
            ancestor.checked_below += 1
            ancestor = ancestor.parent


def best(name, n, work):
    times = []
    for _ in range(5):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    print("%s,%d,%.6f" % (name, n, min(times)))


def main():
    root = project()
    count = sum(1 for _ in walk(root)) - 1
    cells = rows(root)
    best("RegionTreeSetRootRegion", count, lambda: rows(root))
    best("RegionTreeWidgetSearchKeystroke", count, lambda: search(root, cells, "region 1.2"))
    best("RegionTreeWidgetCheckSubRegionsRecursively", count, lambda: check(root))


if __name__ == "__main__":
    main()

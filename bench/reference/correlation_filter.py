#!/usr/bin/python3
"""Reference timing for bench/gui/ModuleCorrelationBench.cpp.

Holds the same 10^3 regions (ten groups below the root of spots 100 g and 100 g + 1, 99
regions below each of one spot) as Python objects and times the least work of one check change
in the image-region tree: the sorted union of the checked group's spots, then for every region
whether all its spots lie in that union (the reference tree's filter), and the bold marks of the
ten shown groups. Prints name,n,seconds (the best of a few runs).

    /usr/bin/python3 bench/reference/correlation_filter.py
    build/bench/tavri_gui_bench --benchmark_filter=ModuleCorrelation
"""
import bisect
import time

GROUPS = 10
MEMBERS = 99


def regions():
    made = []
    for g in range(GROUPS):
        first = 100 * g
        made.append([first, first + 1])
        for m in range(MEMBERS):
            made.append([first + m])
    return made


def contains(union, spots):
    for spot in spots:
        at = bisect.bisect_left(union, spot)
        if at == len(union) or union[at] != spot:
            return False
    return True


def check_change(all_regions, checked, shown):
    union = sorted(set(spot for region in checked for spot in region))
    kept = [region for region in all_regions if union and contains(union, region)]
    bold = [region for region in kept if id(region) in shown]
    return len(kept), len(bold)


def main():
    all_regions = regions()
    groups = [all_regions[g * (MEMBERS + 1)] for g in range(GROUPS)]
    shown = set(id(group) for group in groups)
    best = float("inf")
    for _ in range(20):
        start = time.perf_counter()
        check_change(all_regions, [groups[0]], shown)
        best = min(best, time.perf_counter() - start)
    print("correlation_check_change,%d,%.6f" % (len(all_regions), best))


if __name__ == "__main__":
    main()

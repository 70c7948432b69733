#!/usr/bin/python3
"""Reference timings for bench/gui/AttributeColumnsBench.cpp.

Holds the same ten attribute columns shown in five region trees over 10^3 regions as Python
lists and times the least work of each figure: a column drag that shifts the visual indexes of
the ten records and re-orders the header of every view (AttributeColumnDragFiveViews), and a
paste of 100 rows x 5 columns: cutting the tab-separated text, ordering the rows' paths and
giving each row its values in a map of region values (AttributePasteHundredByFive).
Prints name,n,seconds per figure (the best of a few runs).

    /usr/bin/python3 bench/reference/attribute_columns.py
    build/bench/tavri_gui_bench --benchmark_filter=Attribute
"""
import time

ATTRIBUTES = 10
VIEWS = 5
ROWS = 100
COLUMNS = 5


def drag(records, headers, frm, to):
    step = 1 if frm < to else -1
    moved = next(i for i, v in enumerate(records) if v == frm)
    for i, v in enumerate(records):
        if step * frm < step * v <= step * to:
            records[i] = v - step
    records[moved] = to
    order = sorted(range(len(records)), key=lambda i: (records[i], i))
    for header in headers:
        header[:] = [0] + [i + 1 for i in order]


def drag_back_and_forth(state):
    records, headers, back = state
    if back[0]:
        drag(records, headers, 1, 3)
    else:
        drag(records, headers, 3, 1)
    back[0] = not back[0]


def paste(text, paths, values):
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    cells = [line.split("\t") for line in lines]
    for path, line in zip(sorted(paths), cells):
        for column, value in enumerate(line):
            values[(tuple(path), column)] = value


def best(function, *arguments):
    times = []
    for _ in range(5):
        start = time.perf_counter()
        function(*arguments)
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    records = list(range(1, ATTRIBUTES + 1))
    headers = [list(range(ATTRIBUTES + 1)) for _ in range(VIEWS)]
    print("AttributeColumnDragFiveViews,%d,%.6f" % (VIEWS, best(drag_back_and_forth, (records, headers, [False]))))
    text = "".join("\t".join("v%d.%d" % (r, c) for c in range(COLUMNS)) + "\n" for r in range(ROWS))
    paths = [[0, 0, r, 0] for r in range(ROWS - 1)] + [[0, 1, 0]]
    print("AttributePasteHundredByFive,%d,%.6f" % (ROWS * COLUMNS, best(paste, text, paths, {})))


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Reference timings for bench/gui/StorageObjectListWidgetBench.cpp.

Holds the same 10^4 objects ("Result <k>", each made from the five results before it) as
Python dictionaries and times the least work of each figure: building every row's name, sort
key and tool tip with three of five inputs listed (ListWidgetSetObjects), and one
case-insensitive substring search over the sort keys (ListWidgetSearchKeystroke).
Prints name,n,seconds per figure (the best of a few runs).

    /usr/bin/python3 bench/reference/object_chooser.py
    build/bench/tavri_gui_bench --benchmark_filter='ListWidget|ComboBox'
"""
import html
import time
import uuid

OBJECTS = 10000
SEPARATOR = "\x01" * 255


def project():
    objects = []
    for k in range(OBJECTS):
        inputs = [objects[len(objects) - 1 - i]["id"] for i in range(min(5, len(objects)))]
        objects.append({"id": str(uuid.uuid4()), "name": "Result %d" % k, "inputs": inputs})
    return objects


def rows(objects):
    by_id = {o["id"]: o for o in objects}
    result = []
    for o in objects:
        tip = "<h3>Created by \"Peak Picking\"</h3><h4>Input data</h4><ul>"
        for i, input_id in enumerate(o["inputs"]):
            if i == 3 and i < len(o["inputs"]) - 1:
                tip += "<li>%d more...</li>" % (len(o["inputs"]) - i)
                break
            tip += "<li>%s (MzRange)</li>" % html.escape(by_id[input_id]["name"])
        tip += "</ul><h4>Parameters</h4><ul><li>Width: 0.1</li></ul>"
        result.append((o["name"], o["name"] + SEPARATOR + o["id"], tip))
    return result


def search(table, text):
    text = text.lower()
    return sum(1 for _, key, _ in table if text in key.lower())


def best(function, *arguments):
    times = []
    for _ in range(5):
        start = time.perf_counter()
        function(*arguments)
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    objects = project()
    table = rows(objects)
    print("ListWidgetSetObjects,%d,%.6f" % (OBJECTS, best(rows, objects)))
    print("ListWidgetSearchKeystroke,%d,%.6f" % (OBJECTS, best(search, table, "result 12")))


if __name__ == "__main__":
    main()

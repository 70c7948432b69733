# Prints the column names of an exported CSV file (python's csv module) and its values as
# numpy.loadtxt(comments="#", delimiter=",") reads them, one row per line, each value as repr.
import csv
import sys

import numpy

path = sys.argv[1]
with open(path, newline="") as f:
    lines = f.read().split("\n")
header = next(i for i, line in enumerate(lines) if line and not line.startswith("#"))
print("|".join(next(csv.reader([lines[header]], skipinitialspace=True))))
values = numpy.loadtxt(path, comments="#", delimiter=",", skiprows=header + 1, ndmin=2)
for row in values:
    print(" ".join(repr(float(v)) for v in row))

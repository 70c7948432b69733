#!/usr/bin/python3
"""Reference for tavri_gui_bench BoxplotRepaint and BoxplotIntensityChange: the same intensities
(3 bins over 3 regions of 10^5 spots, the benchmark's integer hash) sorted into the statistics of
the 9 boxes, and the 9 * 10^5 jittered dots of their clouds splatted into pictures of the size
the plot draws them (a 150 x 640 pixel strip per box, dots of 5 x 5 pixels at opacity 40/255)
with NumPy and SciPy. Prints one line per part: name,points,boxes,threads,seconds.
Run: /usr/bin/python3 bench/reference/boxplot.py"""
import time

import numpy as np
from scipy import ndimage

PER_REGION, REGIONS, BINS, REPEATS = 100000, 3, 3, 5
STRIP_WIDTH, STRIP_HEIGHT, DOT = 150, 640, 5

s = np.arange(REGIONS * PER_REGION, dtype=np.uint64)
values = [(((s * np.uint64(2654435761) + np.uint64(b * 40503) + np.uint64(12345)) % np.uint64(1000003))
           / 1000.0).astype(np.float32).astype(np.float64) for b in range(BINS)]


def statistics(points):
    ordered = np.sort(points, kind="quicksort")
    last = ordered.size - 1
    return ordered, [ordered[0], ordered[int(0.25 * last)], ordered[int(0.5 * last)], ordered[int(0.75 * last)],
                     ordered[-1]]


start = time.perf_counter()
for _ in range(REPEATS):
    boxes = [statistics(values[b][r * PER_REGION:(r + 1) * PER_REGION]) for b in range(BINS) for r in range(REGIONS)]
sort_seconds = (time.perf_counter() - start) / REPEATS
print(f"boxplot_sort,{BINS * REGIONS * PER_REGION},{BINS * REGIONS},1,{sort_seconds:.6f}")

# A round dot's opacity, drawn over and over in one colour: only the products of the
# transparencies matter, so the splat is a convolution of the dot counts in log space.
yy, xx = np.mgrid[0:DOT, 0:DOT] - (DOT - 1) / 2
dot = np.where(xx ** 2 + yy ** 2 <= (DOT / 2) ** 2, 40 / 255, 0.0)
kernel = np.log1p(-dot)
rng = np.random.default_rng(0)
start = time.perf_counter()
for _ in range(REPEATS):
    for ordered, stats in boxes:
        x = rng.integers(0, STRIP_WIDTH - DOT, ordered.size)
        y = ((ordered - stats[0]) / max(stats[4] - stats[0], 1e-12) * (STRIP_HEIGHT - DOT)).astype(np.int64)
        counts = np.zeros((STRIP_HEIGHT, STRIP_WIDTH))
        np.add.at(counts, (y, x), 1.0)
        opacity = 1.0 - np.exp(ndimage.correlate(counts, kernel[::-1, ::-1], mode="constant"))
splat_seconds = (time.perf_counter() - start) / REPEATS
print(f"boxplot_splat,{BINS * REGIONS * PER_REGION},{BINS * REGIONS},1,{splat_seconds:.6f}")

#!/usr/bin/python3
"""Reference for tavri_view_bench ClickPick: the nearest of 10^5 spot centres (a raster of
400 x 250 spots 10 um apart, cells of 50 um) to one click, with NumPy, and the largest spot extent as the
threshold. Prints one line: name,spots,dimensions,threads,seconds per click.
Run: /usr/bin/python3 bench/reference/click_pick.py"""
import time

import numpy as np

WIDTH, HEIGHT, SPACING, REPEATS = 400, 250, 10.0, 200

s = np.arange(WIDTH * HEIGHT)
# Homogeneous coordinates as the project keeps them: x, y, z, 1 per spot.
coordinates = np.stack([(s % WIDTH) * SPACING, (s // WIDTH) * SPACING, np.zeros(s.size), np.ones(s.size)])
sizes = np.full((2, s.size), 50.0)
click = np.array([2003.0, 1247.0, 0.0, 1.0])

start = time.perf_counter()
for _ in range(REPEATS):
    distances = np.sqrt(((coordinates - click[:, None]) ** 2).sum(axis=0))
    nearest = int(np.argmin(distances))  # the first of equal distances: the smaller index
    picked = nearest if distances[nearest] <= sizes.max() else -1
seconds = (time.perf_counter() - start) / REPEATS
print(f"click_pick,{s.size},4,1,{seconds:.6f}")

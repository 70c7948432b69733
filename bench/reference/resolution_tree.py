#!/usr/bin/python3
"""Reference for tavri_graphics_bench: the work a plot without a resolution tree does on every
draw, NumPy reducing the samples of the benchmark's spectrum (bench/graphics/SpectrumSignal.h)
to min and max per column of 1920 pixels, over the whole spectrum and over the tenth in its
middle; and a full min/max pyramid as the build reference. Prints name,n,part,seconds."""
import time

import numpy as np

PIXELS = 1920


def signal(n):
    t = np.arange(n, dtype=np.float64)
    mz = 100.0 + t * (900.0 / n)
    i = np.arange(n, dtype=np.int64)
    k = i // 997
    d = (i % 997).astype(np.float64) - 498.0
    height = 200.0 + ((k * 389) % 800)
    intensities = 20.0 + ((i * 7919) % 101) / 10.0 + height * np.exp(-d * d / 50.0)
    return mz, intensities


def best(fn, repeats=20):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        fn()
        times.append(time.perf_counter() - start)
    return min(times)


def columns(mz, intensities, lo, hi):
    first, last = np.searchsorted(mz, [lo, hi])
    x = mz[first:last]
    y = intensities[first:last]
    edges = np.searchsorted(x, np.linspace(lo, hi, PIXELS + 1)[:-1])
    edges = np.unique(edges)
    return np.minimum.reduceat(y, edges), np.maximum.reduceat(y, edges)


def pyramid(intensities):
    level = intensities.astype(np.float32)
    lows, highs = [level], [level]
    while lows[-1].size > 1:
        lo, hi = lows[-1], highs[-1]
        if lo.size % 2:
            lo, hi = np.append(lo, lo[-1]), np.append(hi, hi[-1])
        lows.append(np.minimum(lo[0::2], lo[1::2]))
        highs.append(np.maximum(hi[0::2], hi[1::2]))
    return lows, highs


if __name__ == "__main__":
    for n in (100000, 1000000):
        mz, y = signal(n)
        print(f"pyramid_build,{n},1,{best(lambda: pyramid(y), 5):.6f}")
        for part in (1, 10):
            span = 900.0 / part
            lo = 550.0 - span / 2
            print(f"column_minmax,{n},{part},{best(lambda: columns(mz, y, lo, lo + span)):.6f}")

#!/usr/bin/python3
"""Reference for tavri_gui_bench SpectrumViewBulkEnd20Means: NumPy building the min/max pyramids
of 20 mean spectra of 10^6 samples (the benchmark's signal, scaled per region) together with
their standard-deviation bands (mean -/+ sqrt(variance), variance = mean / 4), which is the tree
work behind the 20 curves. Prints name,n,regions,seconds."""
import numpy as np

from resolution_tree import best, pyramid, signal

REGIONS = 20
N = 1000000


def bulk_end(intensities):
    variances = intensities * 0.25
    for region in range(REGIONS):
        means = intensities * (1.0 + 0.05 * region)
        sd = np.sqrt(variances)
        pyramid(means)
        pyramid(means - sd)
        pyramid(means + sd)


if __name__ == "__main__":
    _, y = signal(N)
    print(f"bulk_end_pyramids,{N},{REGIONS},{best(lambda: bulk_end(y), 3):.6f}")

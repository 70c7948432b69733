#!/usr/bin/python3
"""Reference timings for bench/ClusteringBench.cpp on the data files it writes.

K-means: scikit-learn's KMeans (Lloyd) from the same deterministic seeds (the item farthest from
the origin, then repeatedly the unchosen item with the largest summed distance to the seeds),
two ways: the iterations alone from seeds computed untimed ("sklearn_kmeans", beside BM_Kmeans's
lloyd_s), and NumPy's seeding through the fast distances (the squared norms once, then one
matrix-vector product per seed) followed by the same iterations from those seeds
("numpy_seeds+sklearn_kmeans", beside BM_Kmeans's whole time; "same_seeds" says whether the
fast distances chose the seeds of the exact ones).
Agglomerative: SciPy's linkage(..., 'average', 'correlation'), distances included.
Prints name,n,d,threads,seconds per run. Threads: OMP_NUM_THREADS (SciPy's linkage is serial).

    OMP_NUM_THREADS=8 bench/reference/clustering.py kmeans /tmp/tavri-clustering-100000x500.bin
    bench/reference/clustering.py linkage /tmp/tavri-clustering-20000x100.bin
"""
import os
import sys
import time

import numpy as np


def read(path):
    with open(path, "rb") as f:
        n, d = np.fromfile(f, dtype="<u8", count=2)
        return np.fromfile(f, dtype="<f8", count=int(n * d)).reshape(int(n), int(d))


def seeds(x, k, distances_to=None, norms=None):
    """The deterministic seeds; distances_to(s) gives every item's distance to item s (by default
    through a difference matrix per seed); norms, when given, the items' squared norms."""
    if distances_to is None:
        def distances_to(s):
            return np.linalg.norm(x - x[s], axis=1)
    chosen = [int(np.argmax(np.linalg.norm(x, axis=1) if norms is None else norms))]
    summed = distances_to(chosen[0])
    summed[chosen[0]] = -1.0
    for _ in range(1, k):
        s = int(np.argmax(summed))
        summed[s] = -1.0
        chosen.append(s)
        open_ = summed != -1.0
        summed[open_] += distances_to(s)[open_]
    return x[chosen]


def fast_distances(x, norms):
    """Every item's distance to item s through ||x||^2 - 2 x.s + ||s||^2."""
    def distances_to(s):
        return np.sqrt(np.maximum(norms - 2.0 * (x @ x[s]) + norms[s], 0.0))
    return distances_to


def main():
    kind, path = sys.argv[1], sys.argv[2]
    x = read(path)
    threads = os.environ.get("OMP_NUM_THREADS", str(os.cpu_count()))
    if kind == "kmeans":
        from sklearn.cluster import KMeans
        def lloyd(init):
            return KMeans(n_clusters=10, init=init, n_init=1, max_iter=100000, tol=0.0, algorithm="lloyd").fit(x)
        init = seeds(x, 10)
        start = time.perf_counter()
        model = lloyd(init)
        seconds = time.perf_counter() - start
        print("sklearn_kmeans(passes=%d),%d,%d,%s,%.3f" % (model.n_iter_, x.shape[0], x.shape[1], threads, seconds))
        start = time.perf_counter()
        norms = np.einsum("ij,ij->i", x, x)
        fast = seeds(x, 10, fast_distances(x, norms), norms)
        model = lloyd(fast)
        seconds = time.perf_counter() - start
        name = "numpy_seeds+sklearn_kmeans(passes=%d;same_seeds=%s)" % (model.n_iter_, np.array_equal(fast, init))
    else:
        from scipy.cluster.hierarchy import linkage
        threads = "1"
        start = time.perf_counter()
        linkage(x, "average", metric="correlation")
        seconds = time.perf_counter() - start
        name = "scipy_average_correlation"
    print("%s,%d,%d,%s,%.3f" % (name, x.shape[0], x.shape[1], threads, seconds))


if __name__ == "__main__":
    main()

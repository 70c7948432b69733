#!/usr/bin/python3
"""PCA and NMF of ComponentAnalysisBench.cpp with Debian's python3-sklearn.

Same shapes: PCA of 100,000 spectra × 500 bins (full SVD, 10 components); NMF of
10,000 spectra × 1,000 bins (10 components, multiplicative updates for the Frobenius norm,
random start, 100 iterations). Run both at the same OMP_NUM_THREADS and OPENBLAS_NUM_THREADS.
Prints one line per case: name,rows,columns,threads,seconds (best of three).
"""
import os
import warnings

import numpy as np
from sklearn.decomposition import NMF, PCA
from sklearn.exceptions import ConvergenceWarning

from dense_matrix import best_of


def main():
    warnings.simplefilter("ignore", ConvergenceWarning)
    generator = np.random.default_rng(42)
    threads = os.environ.get("OPENBLAS_NUM_THREADS", str(os.cpu_count()))

    spectra = generator.random((100000, 500))
    seconds = best_of(lambda: PCA(n_components=10, svd_solver="full").fit_transform(spectra), repeats=3)
    print(f"pca,100000,500,{threads},{seconds:.6f}")

    spectra = generator.random((10000, 1000))
    nmf = lambda: NMF(n_components=10, init="random", solver="mu", beta_loss="frobenius", tol=0.0,
                      max_iter=100, random_state=1).fit_transform(spectra)
    print(f"nmf,10000,1000,{threads},{best_of(nmf, repeats=3):.6f}")


if __name__ == "__main__":
    main()

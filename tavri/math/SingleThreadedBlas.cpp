/*
 * Counts the live guards under one mutex, so that nested or concurrent guards touch the OpenBLAS
 * thread count only at the first construction and the last destruction.
 */
#include "tavri/math/SingleThreadedBlas.h"

#include <cblas.h>

#include <mutex>

namespace tavri::math {
namespace {

std::mutex singleThreadedBlasMutex;
int singleThreadedBlasGuards = 0;
int singleThreadedBlasPrevious = 1;

}  // namespace

SingleThreadedBlas::SingleThreadedBlas() {
  const std::lock_guard<std::mutex> lock(singleThreadedBlasMutex);
  // Saving on every construction would let a nested guard record 1 and lose the count to restore.
  if (singleThreadedBlasGuards++ == 0) {
    singleThreadedBlasPrevious = openblas_get_num_threads();
    if (singleThreadedBlasPrevious != 1) openblas_set_num_threads(1);
  }
}

SingleThreadedBlas::~SingleThreadedBlas() {
  const std::lock_guard<std::mutex> lock(singleThreadedBlasMutex);
  if (--singleThreadedBlasGuards == 0 && singleThreadedBlasPrevious != 1) {
    openblas_set_num_threads(singleThreadedBlasPrevious);
  }
}

}  // namespace tavri::math

#pragma once

namespace tavri::math {

/// Keeps BLAS on the calling thread while at least one guard lives: OpenBLAS (the pthread
/// build) starts its own pool on every core for a large enough product, and a call from
/// inside an OpenMP loop would then oversubscribe the cores once per loop thread. The first
/// guard notes the count in force and sets one; the last one restores it. The setting is the
/// process's: other threads' BLAS calls run on their own thread meanwhile too.
class SingleThreadedBlas {
public:
  SingleThreadedBlas();
  ~SingleThreadedBlas();
  SingleThreadedBlas(const SingleThreadedBlas&) = delete;
  SingleThreadedBlas& operator=(const SingleThreadedBlas&) = delete;
};

}  // namespace tavri::math

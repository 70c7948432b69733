#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "tavri/Callback.h"

namespace tavri::ms::pipeline {
class AbstractSpectraIterator;
}  // namespace tavri::ms::pipeline

namespace tavri::ms::pipeline {

/// A long sequence of spectra cut into equal parts that threads of their own work through at
/// once, one per usable core (at most 8): the storage reads for one of them at a time while the
/// others compute. Only the thread that runs the work talks to the callback.
class ParallelSpectraParts {
public:
  /// What the work of one part tells the running thread.
  class Progress {
  public:
    virtual ~Progress() = default;
    /// Counts spectra done; false when the work is to stop.
    virtual bool add(std::size_t spectra) = 0;
  };
  /// Goes through the spectra [first, end) from `part`, which stands at `first`; throws to fail.
  using Work = std::function<void(AbstractSpectraIterator& part, std::size_t first, std::size_t end, Progress&)>;

  /// The parts of the first `count` spectra of `spectra` (which stands at 0), none shorter than
  /// `minimum`; none at all when there would be fewer than two or when the iterator cannot give
  /// a clone at the start of each (AbstractSpectraIterator::cloneAt).
  ParallelSpectraParts(const AbstractSpectraIterator& spectra, std::size_t count, std::size_t minimum);
  ~ParallelSpectraParts();
  ParallelSpectraParts(const ParallelSpectraParts&) = delete;
  ParallelSpectraParts& operator=(const ParallelSpectraParts&) = delete;

  bool empty() const { return parts_.empty(); }
  std::size_t size() const { return parts_.size(); }

  /// Runs the work on every part, once, and waits for all of them. Reports progress as one
  /// thread going through the sequence would: i × 100 ÷ count for i = 0, 16, 32, … below count,
  /// each once the parts have done i spectra, and all of them before it returns. A stop asked
  /// at any report stops every part and gives false. The first error of a part stops the
  /// others and is thrown here.
  bool run(const Work& work, Callback& callback);

private:
  std::size_t count_;
  std::vector<std::unique_ptr<AbstractSpectraIterator>> parts_;
};

}  // namespace tavri::ms::pipeline

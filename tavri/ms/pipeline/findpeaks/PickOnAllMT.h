#pragma once

#include <boost/numeric/ublas/fwd.hpp>  // names the vector; its users include <boost/numeric/ublas/vector.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/algorithms/IPeakSelection.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::ms::pipeline {
class AbstractSpectraIterator;
}  // namespace tavri::ms::pipeline

namespace tavri::ms::pipeline::findpeaks {

class PickOnAllMTWorker;

/// Counts, for every bin, in how many of every Stride-th spectrum of an iterator the peak
/// selection picked that bin: the peak histogram. One producer reads the spectra into a
/// bounded stack, worker threads pick and count, a reporter reports progress; all of them
/// have ended when execute returns, also after an error or a cancellation.
class PickOnAllMT : public PipelineItem {
public:
  /// Spectra waiting to be picked at most; a full stack makes the producer wait.
  static constexpr std::size_t kStackCapacity = 10240;

  /// Registers "SpectraIterator", "Stride" and "Algorithm", all mandatory.
  PickOnAllMT();
  ~PickOnAllMT() override;

  /// Reports "Finding peaks", picks the spectra at positions 0, s, 2s, ... (a stride of 0
  /// counts as 1), pushes the histogram (as long as the first spectrum; empty for an iterator
  /// without spectra) and reports finished. Progress is the share of the spectra to pick that
  /// were picked, reported at once and then every second. A cancellation stops reading and
  /// picking; the histogram of the spectra picked so far is still pushed. An exception of the
  /// selection or of the reading (also a peak outside the spectrum) is reported through
  /// Callback::error after every thread has ended; nothing is pushed then and finished is not
  /// reported. The threads' reports and cancellation queries reach the callback one at a
  /// time, so it needs no lock of its own. "Port is already closed" on a second run.
  void execute(Callback& callback) override;

  /// Where the number of hardware threads h comes from (std::thread::hardware_concurrency by
  /// default): h - 1 workers run, at least one; an unknown count (0) counts as 1.
  void setHardwareConcurrency(std::function<unsigned()> hardwareConcurrency);
  /// The workers of the last run.
  std::size_t getWorkerCount() const { return workers_.size(); }

  InputPort<std::unique_ptr<AbstractSpectraIterator>> spectraInput_;
  InputPort<std::uint64_t> strideInput_;
  InputPort<std::shared_ptr<algorithms::IPeakSelection>> selectionInput_;
  OutputPort<boost::numeric::ublas::vector<double>> histogramOutput_;

private:
  struct Shared;

  void produce(AbstractSpectraIterator& spectra, std::uint64_t stride);
  void work(PickOnAllMTWorker& worker, Callback& callback);
  void report(double spectraToPick);
  void joinThreads(std::thread& producer, std::thread& reporter);

  std::unique_ptr<Shared> shared_;
  std::function<unsigned()> hardwareConcurrency_;
  std::vector<std::thread> threads_;
  std::vector<std::shared_ptr<PickOnAllMTWorker>> workers_;
};

}  // namespace tavri::ms::pipeline::findpeaks

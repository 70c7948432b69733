#include <omp.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/Callback.h"
#include "tavri/ForwardCallback.h"
#include "tavri/InvalidParameterException.h"
#include "tavri/TavriException.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/IntensityBlock.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/MeanSpectrumSums.h"
#include "tavri/ms/MeanSpectrumStoreFunction.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"

// The mean spectra of a region: per bin of the global mass axis the mean intensity over the
// region's spots, the sample variance and the largest intensity, once per normalisation.

namespace tavri::ms {

namespace {

// Spots read at once: consecutive ones, never across a multiple of the block; 16 to 128 of
// them, about 64 MiB of floats.
std::size_t meanSpectraBlock(std::size_t bins) {
  const std::size_t fitting = (std::size_t{1} << 24) / std::max<std::size_t>(bins, 1);
  return std::clamp<std::size_t>(fitting / 16 * 16, 16, 128);
}
// Progress is reported every that many spots.
constexpr std::uint64_t kMeanSpectraProgressEvery = 32;
// A pass of fewer values (bins times normalisations times spots) is added on the caller's
// thread; a larger one on threads that each take a range of bins.
constexpr std::uint64_t kMeanSpectraThreadedValues = std::uint64_t{1} << 24;
// Blocks read ahead of the slowest thread.
constexpr std::size_t kMeanSpectraSlots = 4;

// A pass over blocks read in turn into a ring of slots. The caller reads each block into a free
// slot and hands it over; each thread adds its share of every block (add(slot, thread, threads)),
// in order, at its own pace: no thread waits for another (on a machine whose cores are busy, a
// barrier per block waits for the slowest). Without threads the caller adds each block itself,
// as thread 0 of 1.
template <typename Slot>
class MeanSpectraRing {
public:
  using Add = std::function<void(const Slot&, std::size_t, std::size_t)>;

  MeanSpectraRing(Add add, std::size_t threads) : add_(std::move(add)), slots_(threads > 0 ? kMeanSpectraSlots : 1) {
    consumed_.assign(threads, 0);
    for (std::size_t t = 0; t < threads; ++t) threads_.emplace_back([this, t, threads] { run(t, threads); });
  }
  /// Stops the threads (a failed read or a cancellation leaves blocks unadded).
  ~MeanSpectraRing() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      closed_ = true;
    }
    handedOver_.notify_all();
    for (auto& thread : threads_) thread.join();
  }
  MeanSpectraRing(const MeanSpectraRing&) = delete;
  MeanSpectraRing& operator=(const MeanSpectraRing&) = delete;

  /// The slot of the next block, once every thread is done with the block it held.
  Slot& nextSlot() {
    std::unique_lock<std::mutex> lock(mutex_);
    consumedOne_.wait(lock, [this] { return slowest() + slots_.size() > read_; });
    return slots_[read_ % slots_.size()];
  }
  void handOver() {
    if (threads_.empty()) {
      add_(slots_[0], 0, 1);
      return;
    }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      ++read_;
    }
    handedOver_.notify_all();
  }
  /// Returns once every block handed over is added.
  void finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    consumedOne_.wait(lock, [this] { return slowest() == read_; });
  }

private:
  void run(std::size_t t, std::size_t threads) {
    for (std::size_t next = 0;; ++next) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        handedOver_.wait(lock, [this, next] { return closed_ || read_ > next; });
        if (read_ <= next) return;
      }
      add_(slots_[next % slots_.size()], t, threads);
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        consumed_[t] = next + 1;
      }
      consumedOne_.notify_all();
    }
  }

  // Under the lock: the blocks every thread has added.
  std::size_t slowest() const {
    return consumed_.empty() ? read_ : *std::min_element(consumed_.begin(), consumed_.end());
  }

  Add add_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable handedOver_;
  std::condition_variable consumedOne_;
  std::size_t read_ = 0;
  std::vector<std::size_t> consumed_;
  bool closed_ = false;
  std::vector<std::thread> threads_;
};

// A block of spots over all bins; thread t of threads adds its range of bins, whole cache lines
// of them. Each bin's sums take the spots in order, so the values are the same to the bit
// whatever the threads.
struct MeanSpectraSpotSlot {
  ColumnMajorIntensityBlock block;
  /// Index in the spots read of the block's first spot, and its spots.
  std::size_t first = 0;
  std::size_t count = 0;
};

void meanSpectraAddSpots(std::vector<MeanSpectrumSums>& sums, const std::vector<std::vector<double>>& factors,
                         const std::vector<std::uint64_t>& spots, std::size_t bins, const MeanSpectraSpotSlot& slot,
                         std::size_t t, std::size_t threads) {
  const std::size_t lines = (bins + 15) / 16;
  const std::size_t firstBin = std::min(bins, lines * t / threads * 16);
  const std::size_t rows = std::min({slot.block.size1(), bins, lines * (t + 1) / threads * 16});
  if (firstBin >= rows) return;
  for (std::size_t k = 0; k < sums.size(); ++k) {
    for (std::size_t column = 0; column < slot.count; ++column) {
      // Zero, subnormal, infinite and undefined values are skipped; the spot still counts.
      sums[k].addBins(&slot.block(0, column), firstBin, rows, 1.0 / factors[k][spots[slot.first + column]]);
    }
  }
}

// A long run of consecutive spots is read from the ion images, a block of bins at a time: rows
// of "images" hold each bin's spots side by side. Right after an import those are the pages the
// page cache still holds, while the spectra's went to disk as they were written.
constexpr std::uint64_t kMeanSpectraImageRunSpots = 16384;

// Bins read at once from the ion images: about 64 MiB of floats, 16 to 128 of them.
std::size_t meanSpectraImageBlock(std::size_t spots) {
  const std::size_t fitting = (std::size_t{1} << 24) / std::max<std::size_t>(spots, 1);
  return std::clamp<std::size_t>(fitting / 16 * 16, 16, 128);
}

// A block of bins of one run of spots; thread t of threads adds its share of the block's bins,
// each over the run's spots in order: the same bits as a pass over the spectra.
struct MeanSpectraBinSlot {
  RowMajorIntensityBlock block;
  std::size_t firstBin = 0;
};

void meanSpectraAddBins(std::vector<MeanSpectrumSums>& sums, const std::vector<std::vector<double>>& scales,
                        const MeanSpectraBinSlot& slot, std::size_t t, std::size_t threads) {
  const std::size_t rows = slot.block.size1();
  const std::size_t spots = slot.block.size2();
  const std::size_t end = rows * (t + 1) / threads;
  std::size_t row = rows * t / threads;
  if (!sums.empty() && spots > 0) {
    // Eight bins side by side, their values interleaved once for all normalisations.
    thread_local std::vector<float> interleaved;
    interleaved.resize(spots * 8);
    for (; row + 8 <= end && slot.firstBin + row + 8 <= sums.front().size(); row += 8) {
      for (std::size_t bin = 0; bin < 8; ++bin) {
        const float* values = &slot.block(row + bin, 0);
        for (std::size_t spot = 0; spot < spots; ++spot) interleaved[spot * 8 + bin] = values[spot];
      }
      for (std::size_t k = 0; k < sums.size(); ++k) {
        sums[k].addEightBins(slot.firstBin + row, interleaved.data(), spots, scales[k].data());
      }
    }
  }
  for (; row < end; ++row) {
    for (std::size_t k = 0; k < sums.size(); ++k) {
      sums[k].addSpots(slot.firstBin + row, &slot.block(row, 0), spots, scales[k].data());
    }
  }
}

// Threads for a pass: none for a small one; otherwise the cores OpenMP may use beside the
// caller's, at most six (the pass reads memory more than it computes).
std::size_t meanSpectraThreads(std::size_t bins, std::size_t normalizations, std::size_t spots) {
  if (static_cast<std::uint64_t>(bins) * normalizations * spots < kMeanSpectraThreadedValues) return 0;
  return static_cast<std::size_t>(std::clamp(omp_get_max_threads() - 1, 1, 6));
}

}  // namespace

std::shared_ptr<MeanSpectrum> AbstractRegion::getMeanSpectrum(
    const std::shared_ptr<Normalization>& normalization) const {
  return requireStorage()->getMeanSpectrum(*this, normalization);
}

bool AbstractRegion::hasMeanSpectrum(const std::shared_ptr<Normalization>& normalization) const {
  return getMeanSpectrum(normalization) != nullptr;
}

std::shared_ptr<MeanSpectrum> AbstractRegion::addMeanSpectrum(const std::shared_ptr<Normalization>& normalization,
                                                              const std::vector<double>& mean,
                                                              const std::vector<double>& variances,
                                                              const std::vector<double>& skyline,
                                                              const std::string& name, const SpotList& spots) const {
  return requireStorage()->addMeanSpectrum(*this, normalization, mean, variances, skyline, ObjectName(name), spots);
}

void AbstractRegion::removeStoredMeanSpectra() const {
  const auto storage = requireStorage();
  auto normalizations = storage->getNormalizations();
  normalizations.push_back(nullptr);
  for (const auto& normalization : normalizations) {
    if (const auto meanSpectrum = getMeanSpectrum(normalization)) storage->removeObject(*meanSpectrum);
  }
}

std::vector<std::shared_ptr<Normalization>> AbstractRegion::getNormalizationsWithoutMeanSpectrum() const {
  auto normalizations = requireStorage()->getNormalizations();
  normalizations.push_back(nullptr);
  std::vector<std::shared_ptr<Normalization>> missing;
  for (const auto& normalization : normalizations) {
    if (!hasMeanSpectrum(normalization)) missing.push_back(normalization);
  }
  return missing;
}

void AbstractRegion::calculateMeanSpectrum(Callback& callback) const {
  const auto normalizations = getNormalizationsWithoutMeanSpectrum();
  if (normalizations.empty()) return;
  calculateMeanSpectra(MeanSpectrumStoreFunction(*this), normalizations, callback);
}

void AbstractRegion::calculateMeanSpectra(const MeanSpectrumStore& store,
                                          const std::vector<std::shared_ptr<Normalization>>& normalizations,
                                          Callback& callback) const {
  const std::string name = getName().toString();
  callback.status(0, 0, "Calculating mean spectrum for " + name);
  const auto storage = requireStorage();
  const auto spectraGroup = storage->getSpectraGroups();
  if (!spectraGroup) throw TavriException("Mean spectrum of " + name + ": the project holds no spectra group");
  const SpotList spots = getSpots();
  const std::uint64_t total = spots.size();
  const auto children = getChildren();
  std::vector<double> massAxis;
  spectraGroup->getGlobalMassAxis()->getPositions(massAxis);
  const std::size_t bins = massAxis.size();

  // Running sums of each normalisation, with its factor of every spot.
  std::vector<MeanSpectrumSums> sums(normalizations.size(), MeanSpectrumSums(bins));
  std::vector<std::vector<double>> factors(normalizations.size());
  for (std::size_t k = 0; k < normalizations.size(); ++k) {
    if (normalizations[k]) {
      factors[k] = normalizations[k]->getValues();
    } else {
      factors[k].assign(spectraGroup->getSpots().size(), 1.0);
    }
    // Factors come from the file: a spot without one is an error, not a wild read.
    if (!spots.empty() && spots.toVector().back() >= factors[k].size()) {
      throw InvalidParameterException("Mean spectrum of " + name + ": the normalization has " +
                                      std::to_string(factors[k].size()) + " values, but the region holds spot " +
                                      std::to_string(spots.toVector().back()));
    }
  }

  SpotList remaining = spots;
  std::uint64_t processed = 0;
  for (const auto& child : children) {
    if (storage->isRemoved(*child)) continue;
    const SpotList childSpots = child->getSpots();
    if (!remaining.includesAll(childSpots)) continue;
    bool complete = true;
    for (const auto& normalization : normalizations) complete = complete && child->hasMeanSpectrum(normalization);
    if (!complete) {
      ForwardCallback forward(callback, 0, 0);
      child->calculateMeanSpectrum(forward);
      if (callback.isCancelled()) return;
    }
    // A child still without a full set of mean spectra (its spots changed, or it is gone) is
    // read spot by spot with the others.
    std::vector<std::shared_ptr<MeanSpectrum>> childSpectra;
    for (const auto& normalization : normalizations) {
      auto meanSpectrum = child->getMeanSpectrum(normalization);
      if (!meanSpectrum) break;
      childSpectra.push_back(std::move(meanSpectrum));
    }
    if (childSpectra.size() != normalizations.size()) continue;
    std::vector<std::vector<double>> means;
    std::vector<std::vector<double>> variances;
    std::vector<std::vector<double>> skylines;
    bool fits = true;
    for (const auto& meanSpectrum : childSpectra) {
      means.push_back(meanSpectrum->getIntensities());
      variances.push_back(meanSpectrum->getVariances());
      skylines.push_back(meanSpectrum->getSkyline());
      fits = fits && means.back().size() == bins && variances.back().size() == bins && skylines.back().size() == bins;
    }
    if (!fits) continue;
    for (std::size_t k = 0; k < normalizations.size(); ++k) {
      sums[k].addMeanSpectrum(means[k], variances[k], skylines[k], childSpots.size());
    }
    remaining = remaining.without(childSpots);
    processed += childSpots.size();
  }

  const auto& toRead = remaining.toVector();
  const bool oneRun = toRead.size() >= kMeanSpectraImageRunSpots && toRead.back() - toRead.front() + 1 == toRead.size();
  if (oneRun) {
    // Each spot's scale as the pass over spectra takes it.
    std::vector<std::vector<double>> scales(sums.size(), std::vector<double>(toRead.size()));
    for (std::size_t k = 0; k < sums.size(); ++k) {
      for (std::size_t j = 0; j < toRead.size(); ++j) scales[k][j] = 1.0 / factors[k][toRead[j]];
    }
    const std::size_t blockBins = meanSpectraImageBlock(toRead.size());
    MeanSpectraRing<MeanSpectraBinSlot> pass(
        [&](const MeanSpectraBinSlot& slot, std::size_t t, std::size_t threads) {
          meanSpectraAddBins(sums, scales, slot, t, threads);
        },
        meanSpectraThreads(bins, sums.size(), toRead.size()));
    for (std::size_t first = 0; first < bins; first += blockBins) {
      const std::size_t last = std::min(first + blockBins, bins) - 1;
      if (callback.progress(static_cast<double>(processed) * 100.0 / static_cast<double>(total) +
                            static_cast<double>(toRead.size()) * static_cast<double>(first) * 100.0 /
                                (static_cast<double>(bins) * static_cast<double>(total)))) {
        return;
      }
      MeanSpectraBinSlot& slot = pass.nextSlot();
      spectraGroup->getIntensities(slot.block, first, last, toRead.front(), toRead.back());
      slot.firstBin = first;
      pass.handOver();
    }
    pass.finish();
  } else {
    const std::size_t blockSpots = meanSpectraBlock(bins);
    MeanSpectraRing<MeanSpectraSpotSlot> pass(
        [&](const MeanSpectraSpotSlot& slot, std::size_t t, std::size_t threads) {
          meanSpectraAddSpots(sums, factors, toRead, bins, slot, t, threads);
        },
        meanSpectraThreads(bins, sums.size(), toRead.size()));
    for (std::size_t first = 0; first < toRead.size();) {
      std::size_t last = first;
      while (last + 1 < toRead.size() && toRead[last + 1] == toRead[last] + 1 && (last + 1) % blockSpots != 0) {
        ++last;
      }
      MeanSpectraSpotSlot& slot = pass.nextSlot();
      spectraGroup->getSpectra(slot.block, toRead[first], toRead[last]);
      slot.first = first;
      slot.count = last - first + 1;
      pass.handOver();
      for (std::size_t column = 0; column <= last - first; ++column) {
        if (processed % kMeanSpectraProgressEvery == 0 &&
            callback.progress(static_cast<double>(processed) * 100.0 / static_cast<double>(total))) {
          return;
        }
        ++processed;
      }
      first = last + 1;
    }
    pass.finish();
  }

  std::vector<double> mean;
  std::vector<double> variances;
  for (std::size_t k = 0; k < normalizations.size(); ++k) {
    sums[k].finish(total, mean, variances);
    if (callback.isCancelled()) return;
    if (getSpots() != spots) {
      callback.warning("Region " + name + " changed during calculation of mean spectrum");
      break;
    }
    store(normalizations[k], mean, variances, sums[k].getMaximum(), "MeanSpectrum", spots);
  }
  callback.finished();
}

}  // namespace tavri::ms

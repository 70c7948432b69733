/*
 * Climbs from each bin inside the given intervals to a local maximum of the region's spectrum and
 * turns the maxima reached into m/z intervals. The search is a static method needing no tool
 * object; run calls it with the stored settings and adds what it returns to the storage. Spectrum
 * and mass axis are matched by bin index, and positions become masses only when a peak is listed.
 */
#include "tavri/ms/tools/ToolPeakAlignment.h"

#include <algorithm>
#include <boost/numeric/interval.hpp>
#include <utility>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"

namespace tavri::ms::tools {

ToolPeakAlignment::ToolPeakAlignment(std::shared_ptr<IStorage> storage, std::shared_ptr<SpectraGroup> spectraGroup,
                                     std::shared_ptr<Normalization> normalization,
                                     std::shared_ptr<AbstractRegion> region, MzRange::Range intervals,
                                     std::string name, std::int32_t peakMode, std::int32_t spectrumMode)
    : ITool(std::move(name)),
      storage_(std::move(storage)),
      spectraGroup_(std::move(spectraGroup)),
      normalization_(std::move(normalization)),
      region_(std::move(region)),
      intervals_(std::move(intervals)),
      peakMode_(peakMode),
      spectrumMode_(spectrumMode) {}

bool ToolPeakAlignment::run(Callback& callback) {
  callback.status(0, 1, "Calculating alignment");
  const MzRange::Range peaks =
      findPeakPositions(spectraGroup_, normalization_, region_, intervals_, peakMode_, spectrumMode_, callback);
  // Covers a spectrum that could not be had, intervals without a usable bin and a peak mode that
  // lists nothing.
  if (peaks.empty()) return fail(callback, "Result is empty");
  if (callback.isCancelled()) return false;
  callback.status(1, 1, "Storing result");
  addCreatedObject(storage_->addMzRange(peaks, ObjectName(name_)));
  return finishRun(*spectraGroup_->getStorage(), callback);
}

MzRange::Range ToolPeakAlignment::findPeakPositions(const std::shared_ptr<SpectraGroup>& spectraGroup,
                                                    const std::shared_ptr<Normalization>& normalization,
                                                    const std::shared_ptr<AbstractRegion>& region,
                                                    const MzRange::Range& intervals, std::int32_t peakMode,
                                                    std::int32_t spectrumMode, Callback& callback) {
  const auto meanSpectrum = getOrCalculateMeanSpectrum(*region, normalization, callback);
  if (!meanSpectrum) return {};
  const std::vector<double> b = spectrumMode != 0 ? meanSpectrum->getSkyline() : meanSpectrum->getIntensities();
  std::vector<double> p;
  spectraGroup->getGlobalMassAxis()->getPositions(p);
  // Limits all index arithmetic below to bins that have both an intensity and a mass.
  const std::size_t bins = std::min(b.size(), p.size());

  // Marks the tops already handled, not the starting bins, because many starts can climb to the
  // same top.
  std::vector<bool> visited(bins, false);
  MzRange::Range peaks;
  for (const std::uint64_t start : findMassIndicesInIntervals(p, intervals)) {
    if (start >= bins) continue;
    // Accepting equal neighbours lets the climb cross flat stretches instead of stopping on them.
    std::size_t left = start;
    while (left > 0 && b[left - 1] >= b[left]) --left;
    std::size_t right = start;
    while (right + 1 < bins && b[right + 1] >= b[right]) ++right;
    // Both climbs are made and the higher end wins, with a tie going to the left. For intensities
    // 4, 1, 2, 6 a start at bin 1 reaches 4 on the left and 6 on the right, so the top is bin 3.
    const std::size_t top = b[right] > b[left] ? right : left;
    if (visited[top]) continue;
    visited[top] = true;
    if (peakMode == 0) {
      peaks.emplace_back(p[top], p[top]);
    } else if (peakMode == 1) {
      // Descends while the values strictly fall, so an equal neighbour ends the walk. For 1, 4, 9,
      // 3, 3 with the top at bin 2, the peak runs from bin 0 to bin 3.
      std::size_t low = top;
      while (low > 0 && b[low] > b[low - 1]) --low;
      std::size_t high = top;
      while (high + 1 < bins && b[high] > b[high + 1]) ++high;
      peaks.emplace_back(p[low], p[high]);
    }
  }
  return peaks;
}

}  // namespace tavri::ms::tools

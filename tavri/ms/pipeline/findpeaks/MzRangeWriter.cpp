/*
 * Turns the histogram of picked bins into a stored m/z range. The type of the selection decides
 * which fraction of the examined spectra applies, and from it comes the count a bin must reach.
 * The whole histogram goes to the storage along with that count, so no bin is dropped here. Mode
 * and meta information are set before the range is pushed, so receivers get it complete.
 */
#include "tavri/ms/pipeline/findpeaks/MzRangeWriter.h"

#include <algorithm>
#include <boost/numeric/ublas/vector.hpp>

#include "tavri/Assert.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/StorageObject.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tavri/ms/algorithms/IPeakSelection.h"
#include "tavri/ms/algorithms/PeakSelectionSNR.h"

namespace tavri::ms::pipeline::findpeaks {

MzRangeWriter::MzRangeWriter() {
  registerInput(histogramInput_, 1, "Histogram");
  registerInput(metaInformationInput_, 1, "MetaInformation");
  registerInput(saveNameInput_, 1, "SaveName");
  registerInput(massAxisInput_, 1, "SamplePositions");
  registerInput(spotsInput_, 1, "Spots");
  registerInput(strideInput_, 1, "Stride");
  registerInput(selectionInput_, 1, "Algorithm");
  registerInput(storageInput_, 1, "Storage to store the results");
}

double MzRangeWriter::threshold(const boost::numeric::ublas::vector<double>& histogram, std::uint64_t spots,
                                std::uint64_t stride, bool signalToNoise) {
  // With 5000 spots and a stride of 10, 500 spectra count as examined, so a bin needs 5 picks, or
  // 50 with the signal-to-noise selection.
  const double fraction = signalToNoise ? 0.1 : 0.01;
  // The quotient is not rounded: 250 spots at stride 1 give 2.5, which a bin first reaches with 3
  // picks.
  double result = static_cast<double>(spots) / static_cast<double>(std::max<std::uint64_t>(stride, 1)) * fraction;
  result = std::max(result, 1.0);
  // An empty histogram has no largest element to dereference. It counts as 0, which leads to a
  // threshold of 1.
  const double largest = histogram.empty() ? 0.0 : *std::max_element(histogram.begin(), histogram.end());
  // Keeps the range from coming out empty when peaks are rare: if 5 picks are required but the
  // largest count is 4, the threshold drops to 3 and bins with 3 or 4 picks belong.
  if (result >= largest) {
    result = largest - 1.0;
  }
  // One below a largest count of 0 or 1 would let in bins where no spectrum had a peak.
  return std::max(result, 1.0);
}

void MzRangeWriter::execute(Callback& callback) {
  callback.status(0, 0, "Storing results");
  const boost::numeric::ublas::vector<double> histogram = *histogramInput_.get();
  const MetaInformation metaInformation = *metaInformationInput_.get();
  const std::string saveName = *saveNameInput_.get();
  const SpotList spots = *spotsInput_.get();
  const std::shared_ptr<SamplePositions> massAxis = *massAxisInput_.get();
  const std::uint64_t stride = *strideInput_.get();
  const std::shared_ptr<algorithms::IPeakSelection> selection = *selectionInput_.get();
  const std::shared_ptr<IStorage> storage = *storageInput_.get();
  TAVRI_ASSERT_NOT_NULL(massAxis);
  TAVRI_ASSERT_NOT_NULL(storage);
  // A null selection is accepted: the cast then gives null too, and the 1 % fraction applies.
  const bool signalToNoise = dynamic_cast<const algorithms::PeakSelectionSNR*>(selection.get()) != nullptr;
  const ObjectName name(saveName);
  const std::shared_ptr<ThresholdMzRange> range =
      storage->addThresholdMzRange(*massAxis, std::vector<double>(histogram.begin(), histogram.end()), name,
                                   threshold(histogram, spots.size(), stride, signalToNoise));
  range->setThresholdMode(1);
  range->setMetaInformation(metaInformation);
  rangeOutput_.push(std::shared_ptr<MzRange>(range));
  createdObjectsOutput_.push(std::vector<std::shared_ptr<StorageObject>>{range});
  callback.finished();
}

}  // namespace tavri::ms::pipeline::findpeaks

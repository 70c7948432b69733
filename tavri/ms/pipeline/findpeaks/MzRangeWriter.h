#pragma once

#include <boost/numeric/ublas/fwd.hpp>  // names the vector; its users include <boost/numeric/ublas/vector.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::ms {
class IStorage;
class MzRange;
class SamplePositions;
class StorageObject;
}  // namespace tavri::ms

namespace tavri::ms::algorithms {
class IPeakSelection;
}  // namespace tavri::ms::algorithms

namespace tavri::ms::pipeline::findpeaks {

/// Stores a peak histogram as a threshold m/z range whose bins are those picked in enough of
/// the examined spectra.
class MzRangeWriter : public PipelineItem {
public:
  /// Registers "Histogram", "MetaInformation", "SaveName", "SamplePositions", "Spots",
  /// "Stride", "Algorithm" and "Storage to store the results", all mandatory.
  MzRangeWriter();

  /// Reports "Storing results", stores the range (named by the save name, with the meta
  /// information, threshold mode 1: a bin belongs when its count reaches the threshold),
  /// pushes it, then a list holding only it, and reports finished.
  void execute(Callback& callback) override;

  /// The count a bin must reach: 1 % of the examined spectra (spots ÷ stride; 10 % for the
  /// signal-to-noise selection), one below the largest count when that is not above it, and
  /// never below 1, so a bin no spectrum peaked at never belongs. A stride of 0 counts as 1.
  static double threshold(const boost::numeric::ublas::vector<double>& histogram, std::uint64_t spots,
                          std::uint64_t stride, bool signalToNoise);

  InputPort<boost::numeric::ublas::vector<double>> histogramInput_;
  InputPort<MetaInformation> metaInformationInput_;
  InputPort<std::string> saveNameInput_;
  InputPort<std::shared_ptr<SamplePositions>> massAxisInput_;
  InputPort<SpotList> spotsInput_;
  InputPort<std::uint64_t> strideInput_;
  InputPort<std::shared_ptr<algorithms::IPeakSelection>> selectionInput_;
  InputPort<std::shared_ptr<IStorage>> storageInput_;
  OutputPort<std::shared_ptr<MzRange>> rangeOutput_;
  OutputPort<std::vector<std::shared_ptr<StorageObject>>> createdObjectsOutput_;
};

}  // namespace tavri::ms::pipeline::findpeaks

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/StorageObject.h"

namespace tavri::ms {

class SamplePositions;

/// The mean spectrum of a region under one normalisation (or none): per bin of the global
/// mass axis the mean intensity, the sample variance and the largest intensity.
class MeanSpectrum : public StorageObject {
public:
  MeanSpectrum(const std::shared_ptr<IStorage>& storage, const std::string& id);

  std::vector<double> getIntensities() const;
  std::vector<double> getVariances() const;
  std::vector<double> getSkyline() const;
  /// The empty text when no normalisation was used.
  std::string getNormalizationId() const;
  /// The project's global mass axis.
  std::shared_ptr<SamplePositions> getMassAxis() const;
};

using MeanSpectrumPtr = std::shared_ptr<MeanSpectrum>;

}  // namespace tavri::ms

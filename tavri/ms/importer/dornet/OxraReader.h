#pragma once

#include <cstdint>
#include <string>

#include "tavri/ms/importer/dornet/CSpectraAccess.h"
#include "tavri/ms/importer/dornet/IReader.h"
#include "tavri/ms/importer/dornet/SpectrumData.h"
#include "tavri/ms/importer/dornet/SpotInfo.h"

namespace tavri::ms::importer::dornet {

/// The raw data set of a sequence read through the outside reader library. Opening loads the
/// library; destruction closes the data set and releases the library. Failures are false
/// results and error lines on the log channel "OxraReader"; nothing is thrown.
class OxraReader : public IReader {
public:
  OxraReader() = default;
  ~OxraReader() override;
  OxraReader(const OxraReader&) = delete;
  OxraReader& operator=(const OxraReader&) = delete;

  /// Opens the data set that sits beside the sequence file at path: folder and file name
  /// without extension. False when already open, without the library, for an empty path, or
  /// when the library cannot open the data set or list its spots. The mass range becomes
  /// 0 to the largest double and the point count free.
  bool open(const std::string& path) override;
  std::uint64_t getNumberOfSpectra() override { return access_.getSpotCount(); }
  SpectrumData readSpectrum(std::uint64_t index) override;
  std::string getSpotName(std::uint64_t index) override { return access_.getSpotName(index); }
  SpotInfo getSpotInfo(std::uint64_t index) override;
  bool setPointCount(int count) override;
  bool clearPointCount() override;
  int getPointCount() override;
  double getMassLow() override { return parameters().massLow; }
  bool setMassLow(double mass) override;
  double getMassHigh() override { return parameters().massHigh; }
  bool setMassHigh(double mass) override;
  bool getUseProcessed() override { return parameters().useProcessed; }
  bool setUseProcessed(bool on) override;
  bool getAlternateMode() override { return parameters().alternateMode; }
  bool setAlternateMode(bool on) override;
  std::string getDataSetPath() override { return dataSetPath_; }

private:
  ReaderParameters parameters() const;
  template <typename Change>
  bool changeParameters(Change change);

  bool opened_ = false;
  XOVA::MALDIImg::CSpectraAccess access_;
  std::string dataSetPath_;
};

}  // namespace tavri::ms::importer::dornet

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tavri/ms/importer/imzml/FileDescription.h"
#include "tavri/ms/importer/imzml/ImzmlItem.h"
#include "tavri/ms/importer/imzml/ImzmlList.h"
#include "tavri/ms/importer/imzml/InstrumentConfiguration.h"
#include "tavri/ms/importer/imzml/ReferenceableParameterGroup.h"
#include "tavri/ms/importer/imzml/Run.h"
#include "tavri/ms/importer/imzml/Sample.h"
#include "tavri/ms/importer/imzml/ScanSettings.h"
#include "tavri/ms/importer/imzml/Software.h"
#include "tavri/ms/importer/imzml/Spectrum.h"

namespace tavri::ms::importer::imzml {

/// The parts of an imzML document the import uses. A built model has a parameter group list, a
/// file content with UUID and binary type, exactly one scan settings and a run whose spectra
/// each have one scan with x and y and an m/z and an intensity array with all fields set.
///
/// External offsets are kept as written. Writers of binary files above 4 GiB may write them
/// modulo 2^32; whoever knows the binary file's size calls unwrapExternalOffsets when it
/// exceeds 2^32 bytes, never otherwise (legal offsets may go backwards).
class MzML : public ImzmlItem {
public:
  /// The empty form: every section absent.
  explicit MzML(std::string filePath);
  /// Builds the model from the root element; throws on the first refusal.
  MzML(std::string filePath, const ImzmlTag& root, std::vector<Spectrum> parsedSpectra = {});

  const std::optional<ReferenceableParamGroupList>& referenceableParamGroupList() const {
    return referenceableParamGroupList_;
  }
  const std::optional<FileDescription>& fileDescription() const { return fileDescription_; }
  const std::optional<ImzmlList<Sample>>& sampleList() const { return sampleList_; }
  const std::optional<ImzmlList<Software>>& softwareList() const { return softwareList_; }
  const std::optional<ImzmlList<ScanSettings>>& scanSettingsList() const { return scanSettingsList_; }
  const std::optional<ImzmlList<InstrumentConfiguration>>& instrumentConfigurationList() const {
    return instrumentConfigurationList_;
  }
  const std::optional<Run>& run() const { return run_; }
  std::optional<Run>& run() { return run_; }
  const std::string& filePath() const { return filePath_; }

  /// The single scan settings.
  const ScanSettings& scanSettings() const { return scanSettingsList_->items().front(); }
  ScanSettings& scanSettings() { return scanSettingsList_->items().front(); }
  /// The run's spectra; none in the empty form.
  const std::vector<Spectrum>& spectra() const;
  /// The run's spectra of a built model (std::bad_optional_access in the empty form).
  std::vector<Spectrum>& spectra();

private:
  std::optional<ReferenceableParamGroupList> referenceableParamGroupList_;
  std::optional<FileDescription> fileDescription_;
  std::optional<ImzmlList<Sample>> sampleList_;
  std::optional<ImzmlList<Software>> softwareList_;
  std::optional<ImzmlList<ScanSettings>> scanSettingsList_;
  std::optional<ImzmlList<InstrumentConfiguration>> instrumentConfigurationList_;
  std::optional<Run> run_;
  std::string filePath_;
};

/// Repairs external offsets written modulo 2^32: walking the arrays in document order, every
/// decrease of the offset adds 2^32 to it and all later ones. An offset of 16 (the first array
/// after the binary file's UUID, where a continuous file keeps its one m/z array) neither counts
/// nor is raised. Call it only for a binary file larger than 2^32 bytes.
void unwrapExternalOffsets(MzML& model);

}  // namespace tavri::ms::importer::imzml

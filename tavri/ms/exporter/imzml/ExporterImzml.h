#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tavri/ms/MzRange.h"

namespace tavri {
class Callback;
}

namespace tavri::ms {
class Normalization;
class SpatialStorageObject;
class SpectraGroup;
}  // namespace tavri::ms

namespace tavri::ms::exporter::imzml {

/// Exports the spectra of a region as an imzML document with its binary data file.
class ExporterImzml {
public:
  /// Bytes free on the volume of a path (UTF-8).
  using FreeSpaceProvider = std::function<std::uint64_t(const std::string& path)>;

  /// Measures free space with the platform's query.
  ExporterImzml();
  explicit ExporterImzml(FreeSpaceProvider freeSpace);

  /// Writes <base>.imzML and <base>.ibd, the base being the file name without a trailing
  /// ".imzml" in any letter case. Refused through the callback, without touching the disk and
  /// without `finished`: an existing output file ("File <path> already exists."), an empty
  /// region, a project without registration, and too little space for the estimate of both
  /// files plus a tenth ("Not enough disk space for export. <n>MB are needed.").
  ///
  /// Both files are written under temporary names beside the targets and take their names only
  /// when everything succeeded; on a writer error, a failed stream or a cancellation they are
  /// removed and `finished` is called; an exception removes them and passes on.
  void exportSpectra(const std::shared_ptr<SpectraGroup>& spectraGroup,
                     const std::shared_ptr<SpatialStorageObject>& region, const MzRange::Range& intervals,
                     const std::shared_ptr<Normalization>& normalization, const std::string& fileName,
                     Callback& callback, bool centroidIntervals) const;

private:
  FreeSpaceProvider freeSpace_;
};

}  // namespace tavri::ms::exporter::imzml

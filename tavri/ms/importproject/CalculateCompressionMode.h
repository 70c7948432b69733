#pragma once

#include <vector>

#include "tavri/ms/importproject/ImportProjectEnumerations.h"

namespace tavri::ms::importer {
class Importer;
class Source;
}  // namespace tavri::ms::importer

namespace tavri::ms::importproject {

/// Whether a new project pays for compression: when any source holds peak lists, or when at
/// least a tenth of the intensities of the sources' first non-empty spectra, taken together,
/// are zero. Reads one spectrum per source at most, and none after a peak-list source.
class CalculateCompressionMode {
public:
  /// Not owned; the source must outlive this object. A null pointer fails the assertion.
  void addSource(const importer::Source* source);
  /// False, with a warning in the log, without sources.
  bool shouldCompress() const;
  /// ON or OFF, never AUTO.
  CompressionMode getMode() const { return shouldCompress() ? CompressionMode::ON : CompressionMode::OFF; }

private:
  std::vector<const importer::Source*> sources_;
};

/// The rebinning an import needs: None when allowed and every source has the same m/z values,
/// else Nearest when the first source holds peak lists, else Tic Preserving when all mass
/// axes are of one type and Interpolation when not. Tic Preserving without sources.
RebinningType determineMassAxisMode(const importer::Importer& importer, bool allowIdentical);

}  // namespace tavri::ms::importproject

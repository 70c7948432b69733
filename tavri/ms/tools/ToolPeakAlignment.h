#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tavri/ms/MzRange.h"
#include "tavri/ms/tools/ITool.h"

namespace tavri::ms {
class AbstractRegion;
class Normalization;
class SpectraGroup;
}  // namespace tavri::ms

namespace tavri::ms::tools {

/// Moves m/z intervals onto the peaks of a region's mean (or skyline) spectrum and stores the
/// distinct peaks reached as an MzRange under the tool's name.
class ToolPeakAlignment : public ITool {
public:
  /// Peak mode 0 stores zero-width intervals at the peak tops, 1 whole peaks from valley to
  /// valley; any other mode finds nothing. Spectrum mode 0 uses the mean intensities, any
  /// other the skyline.
  ToolPeakAlignment(std::shared_ptr<IStorage> storage, std::shared_ptr<SpectraGroup> spectraGroup,
                    std::shared_ptr<Normalization> normalization, std::shared_ptr<AbstractRegion> region,
                    MzRange::Range intervals, std::string name, std::int32_t peakMode, std::int32_t spectrumMode);

  bool run(Callback& callback) override;

  /// From every bin inside the intervals, climbs to the nearest local maximum (over plateaus:
  /// from the left flank to the plateau's right end, otherwise to its left end) and lists each
  /// maximum once, in the order first reached. The region's mean spectrum for the normalization
  /// is computed and stored when missing; when it cannot be had, the callback gets an error and
  /// the result is empty.
  static MzRange::Range findPeakPositions(const std::shared_ptr<SpectraGroup>& spectraGroup,
                                          const std::shared_ptr<Normalization>& normalization,
                                          const std::shared_ptr<AbstractRegion>& region,
                                          const MzRange::Range& intervals, std::int32_t peakMode,
                                          std::int32_t spectrumMode, Callback& callback);

private:
  std::shared_ptr<IStorage> storage_;
  std::shared_ptr<SpectraGroup> spectraGroup_;
  std::shared_ptr<Normalization> normalization_;
  std::shared_ptr<AbstractRegion> region_;
  MzRange::Range intervals_;
  std::int32_t peakMode_;
  std::int32_t spectrumMode_;
};

}  // namespace tavri::ms::tools

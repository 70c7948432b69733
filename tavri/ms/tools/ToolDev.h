#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/tools/ITool.h"

namespace tavri::ms {
class AbstractRegion;
class Normalization;
class SpectraGroup;
}  // namespace tavri::ms

namespace tavri::ms::tools {

/// Rates every bin of the mass axis by how little its ion image differs from the image of the
/// bin before: images that change smoothly from bin to bin belong to peaks, jumps to noise. The
/// ratings, scaled to [0, 1] over the mass axis, are stored as a ThresholdMzRange on the
/// project's mass axis with the threshold 0.75.
class ToolDev : public ITool {
public:
  ToolDev(std::shared_ptr<IStorage> storage, std::shared_ptr<SpectraGroup> spectraGroup,
          std::shared_ptr<Normalization> normalization, std::vector<std::shared_ptr<AbstractRegion>> regions,
          std::string name);
  ~ToolDev() override;

  /// Steps 0 and 1 of 1; without a spectra group the error "No valid SpectraGroup". A bin's image holds its intensities
  /// at the regions' spots, divided by the spots' factors (a spot without a usable factor, missing or 0, contributes 0)
  /// and scaled to unit length unless all zero. Bin f ≥ 1 is rated 1 / (distance to the image of bin f − 1); ratings
  /// are scaled from the smallest to the largest to [0, 1], bin 0 and bins equal to their predecessor counting as the
  /// smallest. Every rating is 0 when fewer than two distinct ratings arise. Images are read 16 bins per request; a
  /// stop asked through progress stores nothing.
  bool run(Callback& callback) override;

private:
  std::shared_ptr<IStorage> storage_;
  std::shared_ptr<SpectraGroup> spectraGroup_;
  std::shared_ptr<Normalization> normalization_;
  std::vector<std::shared_ptr<AbstractRegion>> regions_;
};

}  // namespace tavri::ms::tools

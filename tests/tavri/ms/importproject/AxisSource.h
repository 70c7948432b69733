#pragma once

#include <vector>

#include "tests/tavri/ms/importer/MemorySource.h"

namespace tavri::ms::importproject::test {

/// A source of one spectrum (intensities 1) on the m/z values, whose mass axis definition is
/// the given one rather than one detected from the spectrum.
class AxisSource : public importer::test::MemorySource {
public:
  AxisSource(const std::vector<double>& mz, bool common, const importer::SourceMassAxis& axis)
      : MemorySource({{0, importer::ImportedSpectrum(mz, std::vector<float>(mz.size(), 1.0F), "Spectrum", 0, 0, 0)}},
                     common),
        axis_(axis) {
    withRegionOfAll();
  }
  importer::SourceMassAxis getMassAxisDefinition() const override { return axis_; }

private:
  importer::SourceMassAxis axis_;
};

/// The axis definition (lowest, highest, number of values, type).
inline importer::SourceMassAxis axisDefinition(double minMz, double maxMz, std::uint64_t points, int type) {
  importer::SourceMassAxis axis(minMz, maxMz, points);
  axis.type = type;
  return axis;
}

}  // namespace tavri::ms::importproject::test

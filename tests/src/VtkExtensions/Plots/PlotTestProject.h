#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/Model/TavriLabModel.h"
#include "tests/support/TempDir.h"

class MzImageModel;
class RegionModel;
namespace tavri::ms {
class Region;
}

namespace tavri::test {

/// A central model over a project of 10 × 10 spots, spot k at column k % 10, row k / 10,
/// with the regions A (columns 0 to 4), B (columns 5 to 9), C (columns 3 to 6 of rows 0 to 4,
/// in both halves) and D (columns 0 and 1 of rows 0 and 1, inside A), coloured red, blue,
/// green and yellow. The bins hold:
///   100: 2 on A, 1 on B;   200: the same;   300: 3 everywhere;
///   400: (3, 2, 1, 2) by k % 4;   500: (3, 3, 1, 1) by k % 4, whose line against bin 400
///   has R² = 0.5 (slope 1 through the means 2 and 2, residuals (0, 1, 0, −1));
///   600: k + 1, every spot a value of its own.
class PlotTestProject : public testing::Test {
public:
  static constexpr std::uint64_t kSide = 10;

protected:

  void SetUp() override;
  void TearDown() override;

  /// An m/z image of the bin at that m/z (the first image of the list, then new ones).
  MzImageModel* showImage(double mz);
  /// A model of the "Regions" list showing the region; its mean spectrum is ready on return.
  RegionModel* showRegion(const std::shared_ptr<ms::Region>& region);
  /// Runs events until the task processor has nothing left, so that nothing changes later.
  static void settle();

  TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  std::shared_ptr<ms::Region> a_;
  std::shared_ptr<ms::Region> b_;
  std::shared_ptr<ms::Region> c_;
  std::shared_ptr<ms::Region> d_;
  int imagesShown_ = 0;
};

/// The spots of the columns [x0, x1) of the rows [y0, y1).
std::vector<std::uint64_t> plotTestSpots(std::uint64_t x0, std::uint64_t x1, std::uint64_t y0, std::uint64_t y1);

}  // namespace tavri::test

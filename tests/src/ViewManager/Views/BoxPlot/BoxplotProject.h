#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "src/Model/TavriLabModel.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"
#include "tests/src/Model/RegionTestProject.h"
#include "tests/support/TempDir.h"

class MzImageModel;
class RegionModel;

namespace tavri::test {

/// A central model over a project of 10 × 10 spots (spot k at pixel (k % 10, k / 10)) with
/// three bins whose intensities make the m/z images:
///   m/z 100: spot k holds k + 1;
///   m/z 200: spots 0 to 4 hold 1, 2, 3, 4, 100, every other spot 10;
///   m/z 300: spot k holds 200 − k.
/// Regions below the root: "A" the left half (columns 0 to 4), "B" the right half, "C" the
/// columns 3 to 6 (in both halves), "One" the spot 57 and "Five" the spots 0 to 4.
/// The task worker is held meanwhile: the mean spectra that shown regions ask for stay queued
/// (and are dropped at the end), so that no result of theirs arrives in the middle of a test.
class BoxplotProject : public testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  /// An m/z image of the interval [m/z − 1, m/z + 1]: the spectra group's first image while it
  /// shows nothing, else a new one.
  MzImageModel* showImage(double mz);
  /// A new model of the list "Regions" showing the region.
  RegionModel* showRegion(const ms::RegionPtr& region);
  /// The spots first to last, both included.
  static std::vector<std::uint64_t> spotRange(std::uint64_t first, std::uint64_t last);

  std::unique_ptr<WorkerGate> gate_;
  TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  std::shared_ptr<ms::IStorage> storage_;
  ms::RegionPtr a_;
  ms::RegionPtr b_;
  ms::RegionPtr c_;
  ms::RegionPtr one_;
  ms::RegionPtr five_;
};

}  // namespace tavri::test

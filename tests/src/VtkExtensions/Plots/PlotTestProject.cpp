/*
 * Builds a small project on disk with intensities that can be worked out by hand, and hands it to
 * a model as the plot tests' common start. SetUp writes the spectra, sets the storage, then
 * creates and colours four regions under the root region. Work may go on in the task processor, so
 * settle() runs at the end of SetUp, in showRegion and in TearDown.
 */
#include "tests/src/VtkExtensions/Plots/PlotTestProject.h"

#include "src/Model/ModelList.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/RegionModel.h"
#include "Common/tasks/TaskProcessor.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpotList.h"
#include "tests/src/Model/RegionTestProject.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::test {

std::vector<std::uint64_t> plotTestSpots(std::uint64_t x0, std::uint64_t x1, std::uint64_t y0, std::uint64_t y1) {
  std::vector<std::uint64_t> spots;
  // Row by row, so the indices ascend: (3, 7, 0, 5) gives 3 to 6, then 13 to 16, up to 43 to 46.
  for (std::uint64_t y = y0; y < y1; ++y) {
    for (std::uint64_t x = x0; x < x1; ++x) spots.push_back(y * PlotTestProject::kSide + x);
  }
  return spots;
}

void PlotTestProject::SetUp() {
  std::vector<std::vector<float>> spectra;
  std::vector<SpotPlace> places;
  for (std::uint64_t k = 0; k < kSide * kSide; ++k) {
    const float half = k % kSide < kSide / 2 ? 2.0f : 1.0f;
    const float x[] = {3, 2, 1, 2};
    const float y[] = {3, 3, 1, 1};
    // The order is that of the m/z values passed below. Spot 7, in column 7, gets {1, 1, 3, 2, 1,
    // 8}.
    spectra.push_back({half, half, 3.0f, x[k % 4], y[k % 4], static_cast<float>(k + 1)});
    places.push_back({0, k % kSide, k / kSide});
  }
  model_.setStorage(buildProjectAt(folder_.file("p.tvl"), {100, 200, 300, 400, 500, 600}, spectra, places,
                                   {ms::TransformMatrix()}));
  auto storage = model_.getStorage();
  // A width that a bookmark's six digits keep: restoring then asks nothing.
  model_.setIntervalWidth(ms::Quantity(0.5, ms::QuantityUnit::DALTON));
  model_.getSpectraGroupModel().setSpectraGroup(storage->getSpectraGroups());
  auto root = storage->getRootRegion();
  a_ = root->createSubRegion("A", ms::SpotList(plotTestSpots(0, 5, 0, 10)));
  b_ = root->createSubRegion("B", ms::SpotList(plotTestSpots(5, 10, 0, 10)));
  c_ = root->createSubRegion("C", ms::SpotList(plotTestSpots(3, 7, 0, 5)));
  d_ = root->createSubRegion("D", ms::SpotList(plotTestSpots(0, 2, 0, 2)));
  a_->setColor("#ff0000");
  b_->setColor("#0000ff");
  c_->setColor("#00ff00");
  d_->setColor("#ffff00");
  settle();
}

void PlotTestProject::TearDown() {
  // Waits before the members are destroyed, so that no task still works on the model or its file.
  settle();
}

void PlotTestProject::settle() {
  runEventsUntil([] {
    const TaskProcessor& processor = TaskProcessor::instance();
    // Both are asked, since the queue can be empty while its last task still runs.
    return !processor.hasCurrentTask() && processor.getQueuedTaskCount() == 0;
  });
  // The queued notices of the last task's end.
  QCoreApplication::processEvents();
}

MzImageModel* PlotTestProject::showImage(double mz) {
  ModelList<MzImageModel>& images = model_.getSpectraGroupModel().getMzImageModels();
  // The list must already hold an image for the first call; the counter makes later calls add
  // their own.
  MzImageModel* image = imagesShown_ == 0 ? images.at(0) : images.add();
  ++imagesShown_;
  image->setMzRange({MzImageModel::Interval(mz, mz)});
  return image;
}

RegionModel* PlotTestProject::showRegion(const std::shared_ptr<ms::Region>& region) {
  RegionModel* shown = model_.getRegions().add();
  shown->setRegion(region);
  settle();
  return shown;
}

}  // namespace tavri::test

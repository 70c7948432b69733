/*
 * Builds a small spectra project in a temporary folder, gives it to a central model and adds
 * overlapping regions, so that tests can work out expected boxes by hand. SetUp makes the storage,
 * model state and regions that showImage and showRegion then put on display, so it has to run
 * before them. TearDown empties the task queue before it lets the worker go.
 */
#include "tests/src/ViewManager/Views/BoxPlot/BoxplotProject.h"

#include "src/Model/ModelList.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "Common/tasks/TaskProcessor.h"
#include "tavri/ms/SpotList.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::test {

void BoxplotProject::SetUp() {
  // The gate comes first, so the worker is already held when the model gets its storage and
  // regions.
  gate_ = std::make_unique<WorkerGate>();
  std::vector<SpotPlace> places;
  std::vector<std::vector<float>> spectra;
  for (std::uint64_t k = 0; k < 100; ++k) {
    places.push_back({0, k % 10, k / 10});
    const float five[] = {1, 2, 3, 4, 100};
    // Spot 57, for example, lies at column 7, row 5 and gets the intensities 58, 10 and 143.
    spectra.push_back({static_cast<float>(k + 1), k < 5 ? five[k] : 10.f, static_cast<float>(200 - k)});
  }
  storage_ = buildProjectAt(folder_.file("boxplot.tvl"), {100, 200, 300}, spectra, places, {ms::TransformMatrix()});
  model_.setStorage(storage_);
  // Images of 2 Da, written as "100 m/z ± 1.000  Da".
  model_.setIntervalWidth(ms::Quantity(2, ms::QuantityUnit::DALTON));
  model_.getSpectraGroupModel().setSpectraGroup(storage_->getSpectraGroups());
  const auto root = storage_->getRootRegion();
  std::vector<std::uint64_t> left;
  std::vector<std::uint64_t> right;
  std::vector<std::uint64_t> middle;
  for (std::uint64_t k = 0; k < 100; ++k) {
    (k % 10 < 5 ? left : right).push_back(k);
    if (k % 10 >= 3 && k % 10 <= 6) middle.push_back(k);
  }
  a_ = root->createSubRegion("A", ms::SpotList(left));
  b_ = root->createSubRegion("B", ms::SpotList(right));
  c_ = root->createSubRegion("C", ms::SpotList(middle));
  one_ = root->createSubRegion("One", ms::SpotList({57}));
  five_ = root->createSubRegion("Five", ms::SpotList(spotRange(0, 4)));
}

void BoxplotProject::TearDown() {
  TaskProcessor& tasks = TaskProcessor::instance();
  // Queued tasks go before the gate does: released earlier, the worker could still start one of
  // them.
  for (const auto& task : tasks.getQueuedTasks()) tasks.remove(task);
  gate_.reset();
}

MzImageModel* BoxplotProject::showImage(double mz) {
  auto& images = model_.getSpectraGroupModel().getMzImageModels();
  // The first call fills the single empty image; the next one finds its range set and adds
  // another.
  MzImageModel* image = images.size() == 1 && images.at(0)->getMzRange().empty() ? images.at(0) : images.add();
  image->setMzRange({MzImageModel::Interval(mz - 1, mz + 1)});
  return image;
}

RegionModel* BoxplotProject::showRegion(const ms::RegionPtr& region) {
  RegionModel* model = model_.getRegions().add();
  model->setRegion(region);
  return model;
}

std::vector<std::uint64_t> BoxplotProject::spotRange(std::uint64_t first, std::uint64_t last) {
  std::vector<std::uint64_t> spots;
  for (std::uint64_t s = first; s <= last; ++s) spots.push_back(s);
  return spots;
}

}  // namespace tavri::test

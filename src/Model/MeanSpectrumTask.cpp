#include "src/Model/MeanSpectrumTask.h"

#include <stdexcept>
#include <vector>

#include "Common/tasks/findInStorage.h"
#include "tavri/ForwardCallback.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Region.h"

namespace {

std::string meanSpectrumTaskRegionId(const std::shared_ptr<tavri::ms::AbstractRegion>& region) {
  if (!region) throw std::invalid_argument("A mean spectrum task needs a region");
  return region->getId();
}

}  // namespace

MeanSpectrumTask::MeanSpectrumTask(const std::shared_ptr<tavri::ms::AbstractRegion>& region)
    : regionId_(meanSpectrumTaskRegionId(region)) {
  storage_ = region->getStorage();
  if (!storage_) throw std::invalid_argument("The project of region " + region->getId() + " is closed");
  // A region's mean spectra need its sub-regions and the spectra, never the project's
  // attributes, ranges or results: copying those would take the GUI thread long in large projects.
  const bool plainRegion = std::dynamic_pointer_cast<tavri::ms::Region>(region) != nullptr;
  snapshot_ = storage_->createSnapshot(plainRegion ? tavri::ms::IStorage::SnapshotContents::RegionsOnly
                                                   : tavri::ms::IStorage::SnapshotContents::Everything);
  region_ = findInStorage(snapshot_, region);
  if (!region_) throw std::invalid_argument("Region " + region->getId() + " is not in the project's snapshot");
  setName(QString::fromStdString("Mean spectrum for " + region->getName().toString()));
}

MeanSpectrumTask::~MeanSpectrumTask() {
  release();
}

// Region and snapshot go before the project they were taken from.
void MeanSpectrumTask::release() {
  region_.reset();
  snapshot_.reset();
  storage_.reset();
}

std::string MeanSpectrumTask::getRegionId() const {
  return regionId_;
}

void MeanSpectrumTask::run() {
  // Whoever keeps a finished task (a list of tasks, a queued signal) keeps no project open.
  struct Release {
    MeanSpectrumTask& task;
    ~Release() { task.release(); }
  } release{*this};
  calculate();
}

void MeanSpectrumTask::calculate() {
  if (!region_) throw std::logic_error("The mean spectrum task of region " + regionId_ + " has run already");
  tavri::ForwardCallback forward(callback, 1, 0);
  region_->calculateMeanSpectrum(forward);
  if (forward.hasError() || callback.hasError() || forward.isCancelled()) return;
  // The snapshot does not change: its normalisations, listed once, are those of every region.
  auto normalizations = snapshot_->getNormalizations();
  normalizations.push_back(nullptr);
  copyMeanSpectra(region_, normalizations);
  callback.finished();
}

// Depth first: the calculation also stored the mean spectra of sub-regions it read.
void MeanSpectrumTask::copyMeanSpectra(const std::shared_ptr<tavri::ms::AbstractRegion>& region,
                                       const std::vector<std::shared_ptr<tavri::ms::Normalization>>& normalizations) {
  for (const auto& normalization : normalizations) {
    const auto meanSpectrum = region->getMeanSpectrum(normalization);
    if (!meanSpectrum) continue;
    const auto target = findInStorage(storage_, region);
    if (!target || !target->exists() || target->isRemoved()) continue;
    // A normalisation deleted from the project meanwhile has no place for its spectrum there.
    const auto targetNormalization = findInStorage(storage_, normalization);
    if (normalization && !targetNormalization) continue;
    if (target->getMeanSpectrum(targetNormalization)) continue;
    storage_->addMeanSpectrum(*target, targetNormalization, meanSpectrum->getIntensities(),
                              meanSpectrum->getVariances(), meanSpectrum->getSkyline(), meanSpectrum->getName(),
                              region->getSpots());
  }
  for (const auto& child : region->getChildren()) copyMeanSpectra(child, normalizations);
}

/*
 * Keeps a region's mean and skyline spectra in step with the region, the spectra group and its
 * normalisation. A new region, a signal of the group or an update() without a usable held spectrum
 * leads to updateMeanSpectrumModel(), which fills both spectra from the project or empties them
 * and has a MeanSpectrumTask scheduled. When that task ends without error, a call queued to the
 * GUI thread sets the region again in each model with its id, and the same path then picks up the
 * stored result.
 */
#include "src/Model/RegionModel.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>

#include <algorithm>
#include <vector>

#include "Common/prompts/Prompts.h"
#include "Common/tasks/TaskProcessor.h"
#include "src/Model/MeanSpectrumTask.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/SamplePositions.h"

namespace {

SpectrumModel::Vector regionModelVector(const std::vector<double>& values) {
  SpectrumModel::Vector vector(values.size());
  std::copy(values.begin(), values.end(), vector.begin());
  return vector;
}

bool regionModelIsTaskFor(const std::shared_ptr<Task>& task, const std::string& regionId) {
  const auto meanSpectrumTask = std::dynamic_pointer_cast<MeanSpectrumTask>(task);
  return meanSpectrumTask && meanSpectrumTask->getRegionId() == regionId;
}

// After the task: every model of the region shows it afresh, now with its mean spectra. The
// work is done on the GUI thread and needs nothing of the task, which may be gone by then.
void regionModelConnectCompletionRefresh(MeanSpectrumTask& task, TavriLabModel* model) {
  QtCallback* callback = &task.callback;
  const std::string regionId = task.getRegionId();
  const QPointer<TavriLabModel> target(model);
  // With no receiver object in the connection, the lambda runs directly in the thread that emits,
  // while the task's callback still exists.
  QObject::connect(callback, &QtCallback::finishedWork, [callback, target, regionId] {
    // A failed task may have stored no mean spectrum; a refresh would then find none and schedule
    // the same calculation again, without end.
    if (callback->hasError()) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [target, regionId] {
          if (!target || !target->getStorage()) return;
          const auto region =
              std::dynamic_pointer_cast<tavri::ms::AbstractRegion>(target->getStorage()->getObject(regionId));
          auto& regions = target->getRegions();
          for (std::size_t i = 0; i < regions.size(); ++i) {
            RegionModel* shown = regions.at(static_cast<int>(i));
            if (shown->getId() != regionId) continue;
            shown->clear();
            shown->setRegion(region);
          }
        },
        Qt::QueuedConnection);
  });
}

}  // namespace

RegionModel::RegionModel(const std::string& name, TavriLabModel* model, QObject* parent)
    : TemporaryRegionModel(name, model, parent),
      meanSpectrumModel_("MeanSpectrum", model, QColor(Qt::blue)),
      skylineModel_("Skyline", model, QColor(Qt::blue)) {
  const SpectraGroupModel* group = &model->getSpectraGroupModel();
  connect(group, &SpectraGroupModel::normalizationChanged, this, &RegionModel::updateMeanSpectrumModel);
  connect(group, &SpectraGroupModel::spectraGroupChanged, this, &RegionModel::updateMeanSpectrumModel);
}

// The held mean spectrum and both spectra go before the region part.
RegionModel::~RegionModel() = default;

void RegionModel::saveState(tavri::ms::MetaInformation& state) {
  state.enterGroup(ModelsBase::getName());
  if (getRegion()) state.setValue("ID", getRegion()->getId());
  state.setValue("Color", getColor().name().toStdString());
  state.leaveGroup();
}

void RegionModel::restoreState(tavri::ms::MetaInformation& state) {
  state.enterGroup(ModelsBase::getName());
  const std::string id = state.getValue("ID");
  const auto storage = getModel()->getStorage();
  std::shared_ptr<tavri::ms::AbstractRegion> region;
  // An unknown id, an object of another type and a missing storage all leave the region null and
  // reach the warning; an empty id gives no region and no warning.
  if (!id.empty() && storage) region = std::dynamic_pointer_cast<tavri::ms::AbstractRegion>(storage->getObject(id));
  if (!region && !id.empty()) {
    prompts().warning(nullptr, tr("Error"), tr("Failed to load Region %0").replace("%0", QString::fromStdString(id)));
  }
  // The region goes in before the colour, because setColor() writes into the region shown at that
  // moment and would otherwise recolour the previous one.
  setRegion(region);
  if (getRegion()) setColor(QColor(QString::fromStdString(state.getValue("Color"))));
  state.leaveGroup();
}

void RegionModel::setRegion(const std::shared_ptr<tavri::ms::AbstractRegion>& region) {
  TemporaryRegionModel::setRegion(region);
  updateMeanSpectrumModel();
}

void RegionModel::setColor(const QColor& color) {
  if (!storeColor(color)) return;
  const auto region = getRegion();
  const std::string name = color.name().toStdString();
  // Written only when the names differ, so taking over the region's own colour does not touch the
  // project. Blue, for example, is compared as "#0000ff".
  if (region && region->getColor() != name) region->setColor(name);
  Q_EMIT colorChanged(color);
  meanSpectrumModel_.setColor(color);
  skylineModel_.setColor(color);
}

bool RegionModel::update() {
  // A held spectrum that still exists is not fetched again. Without one, each update asks anew,
  // and checkForMeanSpectrumTask() keeps that from piling up tasks.
  if (!meanSpectrum_ || !meanSpectrum_->exists()) updateMeanSpectrumModel();
  return TemporaryRegionModel::update();
}

void RegionModel::updateMeanSpectrumModel() {
  const auto region = getRegion();
  const SpectraGroupModel& group = getModel()->getSpectraGroupModel();
  if (!region || group.isNull() || region->isRemoved() || !region->exists()) {
    meanSpectrumModel_.clear();
    skylineModel_.clear();
    meanSpectrum_.reset();
    return;
  }
  meanSpectrum_ = region->getMeanSpectrum(group.getNormalization());
  if (meanSpectrum_) {
    std::vector<double> mzValues;
    meanSpectrum_->getMassAxis()->getPositions(mzValues);
    const SpectrumModel::Vector x = regionModelVector(mzValues);
    const QString name = StorageObjectBasicInformation::getName();
    meanSpectrumModel_.setSpectrum("MeanSpectrum of " + name, x, regionModelVector(meanSpectrum_->getIntensities()),
                                   regionModelVector(meanSpectrum_->getVariances()), 0);
    meanSpectrumModel_.setColor(getColor());
    skylineModel_.setSpectrum("Skyline of " + name, x, regionModelVector(meanSpectrum_->getSkyline()),
                              SpectrumModel::Vector(), 0);
    skylineModel_.setColor(getColor());
    return;
  }
  // The held spectrum is null here, so a later update() tries again. Both spectra are emptied even
  // when no task is scheduled, since they may still show another region or normalisation.
  if (checkForMeanSpectrumTask(region->getId())) scheduleMeanSpectrumTask(region);
  meanSpectrumModel_.clear();
  skylineModel_.clear();
}

bool RegionModel::checkForMeanSpectrumTask(const std::string& regionId) {
  const TaskProcessor& processor = TaskProcessor::instance();
  if (!processor.isRunning()) return false;
  // The queue first: a task that starts meanwhile is then found as the current one.
  for (const auto& task : processor.getQueuedTasks()) {
    // Only the region's id is compared: a task for the region blocks another one whatever
    // normalisation is in use.
    if (regionModelIsTaskFor(task, regionId)) return false;
  }
  return !regionModelIsTaskFor(processor.getCurrentTask(), regionId);
}

void RegionModel::scheduleMeanSpectrumTask(const std::shared_ptr<tavri::ms::AbstractRegion>& region) {
  // The task's snapshot copies every region: an opening shows its project first, and the
  // region is looked at again then. A user who leaves the project before that does not wait
  // for the task: the next opening makes it.
  const QPointer<RegionModel> self(this);
  // When add() returns true, the follow-up has taken the work. That work starts from
  // updateMeanSpectrumModel() and not from the task, so region, group and stored spectrum are
  // checked as they are by then.
  if (getModel()->getOpeningFollowUp().add(
          this,
          [self] {
            if (self) self->updateMeanSpectrumModel();
          },
          OpeningFollowUp::OnLeave::DROP)) {
    return;
  }
  auto task = std::make_shared<MeanSpectrumTask>(region);
  // Connected before scheduling: the task may start and end on another thread at once, and a later
  // connection would miss it.
  regionModelConnectCompletionRefresh(*task, getModel());
  TaskProcessor::instance().schedule(task);
}

/*
 * Turns a list of m/z intervals into images, one interval each, from a dialog. setMzRangeModel()
 * or setIntervals() first loads the intervals, the name and the order choices through setSource().
 * Accepting the dialog normalises the intervals, sorts them and appends images to the model's list
 * until the chosen number is reached. The order therefore decides which intervals are used: with 3
 * of 10 chosen, the first three in that order become images. The value orders also read the
 * spectrum of mzRangeModel_, so that pointer has to belong to the source loaded last.
 */
#include "src/Model/MzImageGenerator.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QIcon>
#include <QListView>
#include <QSpinBox>
#include <boost/numeric/interval.hpp>

#include <algorithm>
#include <functional>
#include <limits>

#include "Common/NumberFieldGuard.h"
#include "Common/WindowFlags.h"
#include "ProgressReporting/ProgressReportDialog.h"
#include "src/Model/ColorMapModel.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/MzRangeModel.h"
#include "src/Model/NamedColorMaps.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/StorageObjectBasicInformation.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/utils/Logger.h"
#include "ui_MzImageGenerator.h"

namespace {

const tavri::utils::Logger mzImageGeneratorLog("MzImageGenerator");

// Item data of the order choices.
enum MzImageGeneratorOrder { MZ_DESCENDING = 0, MZ_ASCENDING = 1, VALUE_ASCENDING = 2, VALUE_DESCENDING = 3 };

double mzImageGeneratorCentre(const tavri::ms::MzRange::Interval& interval) {
  return (interval.lower() + interval.upper()) / 2;
}

// The largest value among the points inside the interval; an interval without a point ranks
// below every value.
double mzImageGeneratorValue(const tavri::ms::MzRange::Interval& interval, const SpectrumModel& values) {
  // Both interval bounds are inclusive, and points without a partner in the other vector are
  // ignored.
  const auto& mzs = values.getMzValues();
  const auto& intensities = values.getIntensities();
  double largest = -std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < mzs.size() && i < intensities.size(); ++i) {
    if (interval.lower() <= mzs[i] && mzs[i] <= interval.upper()) largest = std::max(largest, intensities[i]);
  }
  return largest;
}

QString mzImageGeneratorSourceName(const StorageObjectBasicInformation& source) {
  return source.getFullName().isEmpty() ? source.getName() : source.getFullName();
}

}  // namespace

MzImageGenerator::MzImageGenerator(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::MzImageGenerator>()) {
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  // setupUi() also connects slots by name, so on_buttonBox_accepted() depends on the button box
  // being called buttonBox in the form.
  ui_->setupUi(this);
  NumberFieldGuard::guardAll(this, {ui_->buttonBox->button(QDialogButtonBox::Ok)});
  if (auto* list = qobject_cast<QListView*>(ui_->colorMapBox->view())) list->setSpacing(1);
  for (const QString& name : getColorMapNames()) {
    if (name == "Gradient Custom") continue;
    // A temporary model per colour map, needed just long enough to paint the 32 by 16 icon.
    ColorMapModel preview("ColorMap", nullptr, nullptr);
    preview.setColorMap(name, 0, 0);
    ui_->colorMapBox->addItem(QIcon(preview.createPixmap(32, 16)), name);
  }
}

// Defined here because the unique_ptr needs the complete Ui class to delete it.
MzImageGenerator::~MzImageGenerator() = default;

void MzImageGenerator::setMzRangeModel(MzRangeModel* model) {
  // Returning here keeps the source loaded earlier, if there was one.
  if (!model || !model->getMzRange()) return;
  setSource(model->getModel(), mzImageGeneratorSourceName(*model), model->getRanges());
  mzRangeModel_ = model;
  if (model->getSpectrumModel().isNull()) return;
  const QString description = model->getDataDescription();
  // Added after setSource(), which empties the box and fills in the two m/z orders.
  ui_->sortByBox->addItem(description + tr(" ascending"), VALUE_ASCENDING);
  ui_->sortByBox->addItem(description + tr(" descending"), VALUE_DESCENDING);
}

void MzImageGenerator::setIntervals(ModelsBase* model, const Range& intervals) {
  // A cast across to the sibling base class: it gives null for a null model and for one that shows
  // no stored object.
  const auto* information = dynamic_cast<const StorageObjectBasicInformation*>(model);
  if (!information || information->isNull()) return;
  setSource(model->getModel(), mzImageGeneratorSourceName(*information), intervals);
  // Drops the range model of an earlier source, whose values do not describe these intervals.
  mzRangeModel_ = nullptr;
}

void MzImageGenerator::setSource(TavriLabModel* model, const QString& name, const Range& intervals) {
  model_ = model;
  ui_->nameLabel->setText(name);
  ui_->sortByBox->clear();
  ui_->sortByBox->addItem(tr("m/z value ascending"), MZ_ASCENDING);
  ui_->sortByBox->addItem(tr("m/z value descending"), MZ_DESCENDING);
  intervals_ = intervals;
  // The maximum goes first, since the spin box clamps its value to it; the dialog thus starts with
  // all intervals chosen.
  ui_->amountSpinBox->setMaximum(static_cast<int>(intervals_.size()));
  ui_->amountSpinBox->setValue(static_cast<int>(intervals_.size()));
}

void MzImageGenerator::sortIntervals(int order) {
  using Interval = tavri::ms::MzRange::Interval;
  // The centre is the default key: an interval from 500.0 to 500.5 sorts as 500.25.
  std::function<double(const Interval&)> key = mzImageGeneratorCentre;
  if (order == VALUE_ASCENDING || order == VALUE_DESCENDING) {
    key = [this](const Interval& interval) {
      return mzImageGeneratorValue(interval, mzRangeModel_->getSpectrumModel());
    };
  }
  // Each key is computed once up front, because a value key scans the whole spectrum and the sort
  // compares keys many times.
  std::vector<std::pair<double, Interval>> keyed;
  keyed.reserve(intervals_.size());
  for (const Interval& interval : intervals_) keyed.emplace_back(key(interval), interval);
  const bool ascending = order == MZ_ASCENDING || order == VALUE_ASCENDING;
  // Descending swaps the operands instead of negating the comparison, so it stays a strict
  // ordering and ties keep their sequence in both directions. Intervals without a point have the
  // key minus infinity: first when ascending, last when descending.
  std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
    return ascending ? a.first < b.first : b.first < a.first;
  });
  for (std::size_t i = 0; i < keyed.size(); ++i) intervals_[i] = keyed[i].second;
}

void MzImageGenerator::on_buttonBox_accepted() {
  // Reads the item's data, not its position, so the box may list the orders in any sequence.
  const int order = ui_->sortByBox->currentData().toInt();
  // Without a source, or without the range model a value order reads, the dialog simply stays
  // open.
  if (!model_ || ((order == VALUE_ASCENDING || order == VALUE_DESCENDING) && !mzRangeModel_)) return;
  // Overlapping intervals are split, so that no image covers another's bins.
  tavri::ms::normalizeIntervals(intervals_, model_->getIntervalWidth(), true);
  // Sorted after the normalisation, since splitting changes the centres and values that rank the
  // intervals.
  sortIntervals(order);

  hide();
  ProgressReportDialog progress(this);
  progress.show();
  progress.getCallback().status(0, 0, tr("Creating m/z images, please wait...").toStdString());
  const int count = ui_->amountSpinBox->value();
  mzImageGeneratorLog.info() << "Creating " << count << " m/z images";
  ModelList<MzImageModel>& images = model_->getSpectraGroupModel().getMzImageModels();
  // Lets listeners treat the additions as one change; both ways out of the loop reach the matching
  // endBulkChange().
  images.beginBulkChange();
  int made = 0;
  for (const auto& interval : intervals_) {
    MzImageModel* image = images.add();
    image->setMzRange({interval});
    image->getColorMapModel()->setColorMap(ui_->colorMapBox->currentText(), 0, 0);
    ++made;
    if (made == count) break;
    // Checked after an image is complete, so cancelling keeps the images made so far and still
    // closes the dialog as accepted.
    if (progress.getCallback().isCancelled()) {
      mzImageGeneratorLog.info() << "cancelled image generation after " << made << " images";
      break;
    }
    // Percent of the chosen number: the first of 4 images reports 25. The last one leaves the loop
    // above, and finished() reports the end.
    progress.getCallback().progress(100.0 / count * made);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  images.endBulkChange();
  progress.getCallback().finished();
  mzImageGeneratorLog.info() << "finished";
  accept();
}

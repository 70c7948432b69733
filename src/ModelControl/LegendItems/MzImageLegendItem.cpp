/*
 * Shows the m/z intervals of an image model in an editable centroid and width field and writes
 * edits back to the model. Ranges reach the field through showMzRanges, both at construction and
 * on each mzRangeChanged signal, and are checked there against the loaded spectra. Interval width,
 * display precision and mass axis come from the application model when there is one. Without it
 * the row still shows ranges but skips the data check.
 */
#include "src/ModelControl/LegendItems/MzImageLegendItem.h"


#include "Common/CentroidAndWidthWidget.h"
#include "Common/notificationmanager/NotificationManager.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Model/TransparencyModel.h"
#include "src/ModelControl/ColorMapControl.h"

namespace {

tavri::ms::Quantity mzImageLegendItemHalf(const tavri::ms::Quantity& width) {
  return tavri::ms::Quantity(width.getValue() / 2, width.getUnit());
}

}  // namespace

MzImageLegendItem::MzImageLegendItem(MzImageModel* model, QWidget* parent) : LegendItem(parent), model_(model) {
  auto* colorMap = new ColorMapControl();
  colorMap->setModel(model->getColorMapModel());
  insertHeaderWidget(1, colorMap);
  setRemoveButtonVisible(false);
  setLabelText("");

  centroidAndWidth_ = new CentroidAndWidthWidget();
  centroidAndWidth_->setCompactMode(true);
  // Index 1 again: this pushes the colour map, inserted there before, one place to the right.
  insertHeaderWidget(1, centroidAndWidth_);
  connect(centroidAndWidth_, &CentroidAndWidthWidget::valueEdited, this,
          &MzImageLegendItem::onCentroidandWidthValueEdited);

  setTransparencyEditLayout(model->getTransparencyModel());

  // The first display does not notify, so building a row posts no warning.
  showMzRanges(model->getMzRange(), false);
  onModelVisibleChanged(model->getTransparencyModel()->isVisible());
  TavriLabModel* application = model->getModel();
  if (application) {
    const tavri::ms::Quantity width = application->getIntervalWidth();
    onModelIntervalWidthChanged(width);
    centroidAndWidth_->setWidth(mzImageLegendItemHalf(width));
    centroidAndWidth_->setMinimalIntervalWidth(mzImageLegendItemHalf(width));
    centroidAndWidth_->setMzPrecision(application->getDisplayPrecision());
    // Only m/z values of the data are taken.
    auto limit = [this, application] {
      centroidAndWidth_->setMassAxis(application->getSpectraGroupModel().getMassAxis());
    };
    limit();
    // With this as context, Qt drops the connection when the row is destroyed, and the lambda
    // cannot run on a dead row.
    connect(&application->getSpectraGroupModel(), &SpectraGroupModel::spectraGroupChanged, this, limit);
  }

  connect(model, &MzImageModel::mzRangeChanged, this, &MzImageLegendItem::onModelMzRangeChanged);
  connect(model->getTransparencyModel(), &TransparencyModel::visibleChanged, this,
          &LegendItem::onModelVisibleChanged);
  if (application) {
    connect(application, &TavriLabModel::intervalWidthChanged, this,
            &MzImageLegendItem::onModelIntervalWidthChanged);
    connect(application, &TavriLabModel::displayPrecisionChanged, centroidAndWidth_,
            &CentroidAndWidthWidget::setMzPrecision);
  }
}

MzImageLegendItem::~MzImageLegendItem() = default;

void MzImageLegendItem::onModelMzRangeChanged(MzImageModel::Range range) { showMzRanges(range, true); }

void MzImageLegendItem::onModelIntervalWidthChanged(tavri::ms::Quantity width) {
  // Only the lower limit follows a later change of the interval width; the width is not set here.
  centroidAndWidth_->setMinimalIntervalWidth(mzImageLegendItemHalf(width));
}

bool MzImageLegendItem::showMzRanges(const MzImageModel::Range& ranges, bool notify) {
  if (ranges.empty()) {
    // An empty range shows as the interval 0 to 0 and counts as success, with no data check.
    centroidAndWidth_->setInterval(MzImageModel::Interval(0, 0));
    return true;
  }
  if (ranges.size() == 1) {
    centroidAndWidth_->setInterval(ranges.front());
  } else {
    // One field cannot show several intervals, so it switches to a special display for them.
    centroidAndWidth_->displayMultiSelection();
  }
  TavriLabModel* application = model_ ? model_->getModel() : nullptr;
  if (!application) return true;
  const SpectraGroupModel& spectraGroup = application->getSpectraGroupModel();
  if (spectraGroup.hasDataForAllIntervals(ranges)) return true;
  QString message = tr("No data for the selected m/z ");
  if (ranges.size() == 1) {
    // The text is read before displayNoData below changes what the field shows.
    message += tr("interval: ") + centroidAndWidth_->getText();
  } else {
    message += tr("intervals");
  }
  centroidAndWidth_->displayNoData();
  // Without a spectra group there is nothing to miss data in, so no warning is posted, though the
  // result is still false.
  if (notify && spectraGroup.getSpectraGroup()) NotificationManager::instance().postWarning(message, 5);
  return false;
}

bool MzImageLegendItem::isEditing() const { return centroidAndWidth_->hasEditorFocus(); }

void MzImageLegendItem::onCentroidandWidthValueEdited() {
  if (!model_) return;
  // Editing the interval of a hidden image makes it visible again, so that the result of the edit
  // can be seen.
  model_->getTransparencyModel()->setVisible(true);
  model_->setMzRange({centroidAndWidth_->getInterval()});
}

void MzImageLegendItem::on_removeButton_clicked() {
  // Removing empties the model's range; the row itself is not deleted here.
  if (model_) model_->setMzRange({});
}

void MzImageLegendItem::on_visibleButton_toggled(bool checked) {
  if (model_) model_->getTransparencyModel()->setVisible(!checked);
}

/*
 * Keeps the widgets of the section and an MzRangeModel in step, in both directions. User input
 * runs from a widget's signal through a slot into the model; the model's signals come back through
 * the onModel slots, which write to the threshold box and the toggle buttons with their signals
 * blocked so that the write does not return to the model as input. setMzRangeModel joins the two
 * sides and fills the widgets first. Changes in the storage either rebuild the combo box list or
 * touch a single entry of it.
 */
#include "src/ModelControl/MzRangeControl.h"

#include <QIcon>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <locale>
#include <set>
#include <sstream>

#include "Common/IconTheme.h"
#include "Common/NumberFieldGuard.h"
#include "Common/SlidableSpinBox.h"
#include "Common/prompts/Prompts.h"
#include "Storage/SaveDialog/SaveStorageObjectDialog.h"
#include "Storage/StorageObjectComboBox.h"
#include "src/Model/MzImageGenerator.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/SpectrumModel.h"
#include "src/ModelControl/toStorageObjects.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/ObjectName.h"
#include "ui_MzRangeControl.h"

namespace {

// Formats a number for stored meta information with a decimal point whatever the user's locale is.
// Precision 6 counts significant digits, not decimals: 0.001234567 becomes 0.00123457 and 1234567
// becomes 1.23457e+06.
std::string mzRangeControlNumber(double value) {
  std::ostringstream stream;
  stream.imbue(std::locale::classic());
  stream.precision(6);
  stream << value;
  return stream.str();
}

}  // namespace

MzRangeControl::MzRangeControl(QWidget* parent, MzRangeModel* model)
    : ModelControlBase(parent), ui_(std::make_unique<Ui::MzRangeControl>()) {
  // The threshold box has 9 decimals: thresholds of small intensities (0.001) are not rounded away.
  ui_->setupUi(getContentWidget());
  // setupUi has to run before this line: it creates the widgets that the connects below reach
  // through ui_.
  NumberFieldGuard::guardAll(this);
  connect(ui_->peakListDataButton, &QToolButton::toggled, this, &MzRangeControl::onTogglePeakListDataButtonClicked);
  connect(ui_->thresholdSpinBox, QOverload<double>::of(&SlidableSpinBox::valueChanged), this,
          &MzRangeControl::onPeakListThresholdSliderValueChanged);
  connect(ui_->thresholdModeButton, &QToolButton::toggled, this, &MzRangeControl::onPeakListThresholdModeButtonClicked);
  connect(ui_->saveAsMzRangeButton, &QToolButton::clicked, this, &MzRangeControl::onSaveAsMzRangeButtonClicked);
  connect(ui_->createMzImagesButton, &QToolButton::clicked, this, &MzRangeControl::onCreateMzImagesButtonClicked);

  setTitle("m/z Intervals:");
  setIcon(QPixmap(":/StorageObjects/MzRange"));
  setResizable(false);
  // The model comes last, when the widgets and their connections exist. A null model makes the
  // call return early without filling anything.
  setMzRangeModel(model);
}

MzRangeControl::~MzRangeControl() = default;

// Gives null without a range model, also after the model was destroyed, since the QPointer clears
// itself. Callers have to test the result.
TavriLabModel* MzRangeControl::application() const { return mzRangeModel_ ? mzRangeModel_->getModel() : nullptr; }

// Moves the section to another model. The old model, its spectrum model, the application and its
// spectra group model are disconnected before mzRangeModel_ changes, because application() finds
// the old application through that pointer. Without this the old senders would go on driving the
// widgets.
void MzRangeControl::setMzRangeModel(MzRangeModel* model) {
  if (mzRangeModel_) {
    mzRangeModel_->disconnect(this);
    mzRangeModel_->getSpectrumModel().disconnect(this);
    if (TavriLabModel* previous = application()) {
      previous->disconnect(this);
      previous->getSpectraGroupModel().disconnect(this);
    }
  }
  mzRangeModel_ = model;
  if (!model) return;
  TavriLabModel* app = model->getModel();
  ModelControlBase::setModel(app);
  // Signals report just later changes, so the current state is brought in by calling the slots
  // directly, here and further down.
  onModelMzRangeChanged();
  onModelStorageChanged(app ? app->getStorage().get() : nullptr);
  connect(model, &MzRangeModel::mzRangeChanged, this, &MzRangeControl::onModelMzRangeChanged);
  if (app) {
    connect(app, &TavriLabModel::storageChanged, this, &MzRangeControl::onModelStorageChanged);
    connect(app, &TavriLabModel::storageUpdated, this, &MzRangeControl::onStorageUpdated);
  }
  onModelPeakListDataVisibilityChanged(model->getSpectrumModel().isVisible());
  onModelPeakListThresholdChanged(model->getThreshold());
  onModelPeakListThresholdModeChanged(model->getThresholdMode());
  onModelSpectraGroupChanged();
  connect(&model->getSpectrumModel(), &ColorAndVisibilityModel::visibleChanged, this,
          &MzRangeControl::onModelPeakListDataVisibilityChanged);
  connect(model, &MzRangeModel::thresholdChanged, this, &MzRangeControl::onModelPeakListThresholdChanged);
  connect(model, &MzRangeModel::thresholdModeChanged, this, &MzRangeControl::onModelPeakListThresholdModeChanged);
  if (app) {
    connect(&app->getSpectraGroupModel(), &SpectraGroupModel::spectraGroupChanged, this,
            &MzRangeControl::onModelSpectraGroupChanged);
  }
}

// Text behind the number in the threshold box, such as " (12 Intervals)" for 12 ranges. The
// leading space separates it from the value; without a model the count is 0.
QString MzRangeControl::intervalSuffix() const {
  const std::size_t n = mzRangeModel_ ? mzRangeModel_->getRanges().size() : 0;
  return " (" + QString::number(static_cast<qulonglong>(n)) + " Intervals)";
}

void MzRangeControl::updateToolTip() {
  if (!mzRangeModel_ || !mzRangeModel_->getMzRange()) {
    setToolTipText(QString());
    return;
  }
  setToolTipText(QString("Number of selected m/z intervals: %0")
                     .replace("%0", QString::number(static_cast<qulonglong>(mzRangeModel_->getRanges().size()))));
}

// Shows the model's current range. Without one, the controls are disabled and the box is reset to
// 0; with one, the limits of the threshold box follow the intensities before the model's threshold
// is put in, as a value outside the old limits would not fit.
void MzRangeControl::onModelMzRangeChanged() {
  if (!mzRangeModel_) return;
  const auto& shown = mzRangeModel_->getMzRange();
  getObjectComboBox()->setCurrentObjectById(shown ? shown->getId() : std::string());
  if (!shown) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{ui_->peakListDataButton, ui_->thresholdSpinBox, ui_->thresholdModeButton,
                                         ui_->saveAsMzRangeButton, ui_->createMzImagesButton}) {
      control->setEnabled(false);
    }
    // Unblocked, setValue(0) would reach onPeakListThresholdSliderValueChanged and store 0 as the
    // model's threshold.
    const QSignalBlocker blocker(ui_->thresholdSpinBox);
    ui_->thresholdSpinBox->setSuffix(QString());
    ui_->thresholdSpinBox->setValue(0);
    updateToolTip();
    return;
  }
  const SpectrumModel::Vector& values = mzRangeModel_->getSpectrumModel().getIntensities();
  {
    // New limits can force the box to another value. The blocker keeps such a forced value from
    // overwriting the model's threshold, which is read further down.
    const QSignalBlocker blocker(ui_->thresholdSpinBox);
    // For an empty vector minmax_element returns the end iterator, which must not be dereferenced.
    // With intensities from 2 to 12 the box gets the range 2 to 12 and a step of 0.1, a hundredth
    // of the span.
    if (!values.empty()) {
      const auto [low, high] = std::minmax_element(values.begin(), values.end());
      ui_->thresholdSpinBox->setRange(*low, *high);
      ui_->thresholdSpinBox->setSingleStep((*high - *low) / 100);
    } else {
      ui_->thresholdSpinBox->setRange(0, 0);
      ui_->thresholdSpinBox->setSingleStep(1);
      ui_->thresholdSpinBox->setValue(0);
    }
    ui_->thresholdSpinBox->setSuffix(intervalSuffix());
  }
  updateToolTip();
  onModelPeakListDataVisibilityChanged(mzRangeModel_->getSpectrumModel().isVisible());
  onModelPeakListThresholdChanged(mzRangeModel_->getThreshold());
  onModelPeakListThresholdModeChanged(mzRangeModel_->getThresholdMode());
  // Threshold, mode, data visibility and saving apply to a threshold range; for other ranges these
  // four controls are disabled.
  const bool threshold = mzRangeModel_->isThresholdMzRange();
  for (QWidget* control : std::initializer_list<QWidget*>{ui_->peakListDataButton, ui_->thresholdSpinBox,
                                                          ui_->thresholdModeButton, ui_->saveAsMzRangeButton}) {
    control->setEnabled(threshold);
  }
  ui_->createMzImagesButton->setEnabled(true);
}

// The blocker stops setChecked from emitting toggled, which would send the value straight back to
// the spectrum model.
void MzRangeControl::onModelPeakListDataVisibilityChanged(bool b) {
  const QSignalBlocker blocker(ui_->peakListDataButton);
  ui_->peakListDataButton->setChecked(b);
}

// The suffix is renewed along with the value because the number of intervals depends on the
// threshold.
void MzRangeControl::onModelPeakListThresholdChanged(double thr) {
  {
    const QSignalBlocker blocker(ui_->thresholdSpinBox);
    ui_->thresholdSpinBox->setValue(thr);
    if (mzRangeModel_ && mzRangeModel_->getMzRange()) ui_->thresholdSpinBox->setSuffix(intervalSuffix());
  }
  updateToolTip();
}

// Mode 1 keeps values above the threshold, mode 0 those below, and the button is checked in mode
// 0. The icon shows the current mode while the tool tip names the one a click leads to. Other mode
// values leave icon and tool tip as they are.
void MzRangeControl::onModelPeakListThresholdModeChanged(std::int32_t mode) {
  {
    const QSignalBlocker blocker(ui_->thresholdModeButton);
    ui_->thresholdModeButton->setChecked(mode == 0);
  }
  if (mode == 1) {
    ui_->thresholdModeButton->setIcon(IconTheme::icon(":/Plotter/AboveThreshold"));
    ui_->thresholdModeButton->setToolTip("Switch to values below threshold");
  } else if (mode == 0) {
    ui_->thresholdModeButton->setIcon(IconTheme::icon(":/Plotter/BelowThreshold"));
    ui_->thresholdModeButton->setToolTip("Switch to values above threshold");
  }
  updateToolTip();
}

void MzRangeControl::onModelSpectraGroupChanged() {
  TavriLabModel* app = application();
  ui_->createMzImagesButton->setEnabled(app && app->getSpectraGroupModel().getSpectraGroup() && mzRangeModel_ &&
                                        mzRangeModel_->getMzRange());
}

// The cast gives null for the empty entry and for an object of another class; the model then has
// no range.
void MzRangeControl::onCurrentObjectChanged(tavri::ms::StorageObjectPtr obj) {
  if (mzRangeModel_) mzRangeModel_->setMzRange(std::dynamic_pointer_cast<tavri::ms::MzRange>(obj));
}

void MzRangeControl::onTogglePeakListDataButtonClicked(bool b) {
  if (mzRangeModel_) mzRangeModel_->getSpectrumModel().setVisible(b);
}

void MzRangeControl::onPeakListThresholdSliderValueChanged(double value) {
  if (mzRangeModel_) mzRangeModel_->setThreshold(value);
}

// Switches the mode and mirrors the threshold within the limits of the box. With limits 0 and 10
// and a value of 3, the share is 0.3 and the new threshold is 0 + 0.7 * 10 = 7. The early return
// also avoids a division by zero.
void MzRangeControl::onPeakListThresholdModeButtonClicked(bool b) {
  if (!mzRangeModel_) return;
  mzRangeModel_->setThresholdMode(b ? 0 : 1);
  const double low = ui_->thresholdSpinBox->minimum();
  const double high = ui_->thresholdSpinBox->maximum();
  // Over an empty range there is nothing to mirror; the threshold stays.
  if (!(high > low)) return;
  const double share = (ui_->thresholdSpinBox->value() - low) / (high - low);
  mzRangeModel_->setThreshold(low + (1 - share) * (high - low));
}

void MzRangeControl::onCreateMzImagesButtonClicked() {
  TavriLabModel* app = application();
  if (!app) return;
  MzImageGenerator generator(this);
  generator.setMzRangeModel(&app->getMzRangeModel());
  prompts().exec(generator);
}

void MzRangeControl::onSaveAsMzRangeButtonClicked() {
  TavriLabModel* app = application();
  if (!app || !app->getStorage() || !mzRangeModel_) return;
  SaveStorageObjectDialog dialog(app->getStorage(), this);
  dialog.setWindowTitle("Save m/z intervals");
  dialog.setInfoText("Enter a name for the new m/z intervals");
  dialog.setNamePlaceholderText("Enter a name");
  // The dialog runs its own event loop, in which the model can be destroyed, so the pointer is
  // tested again after it.
  if (prompts().exec(dialog) != QDialog::Accepted || !mzRangeModel_) return;
  const tavri::ms::ObjectName name(dialog.getName().trimmed().toStdString());
  const auto created = app->getStorage()->addMzRange(mzRangeModel_->getRanges(), name);
  dialog.saveMetaInformation(created);
  tavri::ms::MetaInformation info;
  info.enterGroup("Tool");
  info.setValue("Name", "Manual m/z intervals");
  info.enterGroup("Input Data");
  const auto& shown = mzRangeModel_->getMzRange();
  info.setValue("mz intervals", shown ? shown->getId() : std::string());
  info.leaveGroup();
  info.enterGroup("Parameters");
  if (mzRangeModel_->isThresholdMzRange()) {
    info.setValue("Threshold", mzRangeControlNumber(mzRangeModel_->getThreshold()));
    info.setValue("Threshold Mode",
                  mzRangeModel_->getThresholdMode() == 1 ? "Values above threshold" : "Values below threshold");
  }
  info.leaveGroup();
  created->setMetaInformation(info);
}

// The storage argument is used for the null test; the ranges come from the application's own
// storage. The null entry put in front stands for no range. Refilling selects nothing, so
// onModelMzRangeChanged has to select the model's range again afterwards.
void MzRangeControl::onModelStorageChanged(const tavri::ms::IStorage* storage) {
  TavriLabModel* app = application();
  if (!storage || !app || !app->getStorage()) {
    getObjectComboBox()->setObjects({}, nullptr);
    return;
  }
  tavri::ms::StorageObjectPtrList objects = toStorageObjects(app->getStorage()->getMzRanges());
  objects.insert(objects.begin(), nullptr);
  getObjectComboBox()->setObjects(objects, nullptr);
  onModelMzRangeChanged();
}

// A global change or a change to attribute regions rebuilds the list, since it names no single
// entry to touch. For the listed kinds just the entry with this id is added, removed or refreshed;
// other types are ignored.
void MzRangeControl::onStorageUpdated(std::string id, std::string type, TavriLabModel::StorageUpdateType ut) {
  TavriLabModel* app = application();
  if (!app) return;
  if (ut == TavriLabModel::GLOBAL || type == "AttributeRegion" || type == "AttributeValueRegion") {
    onModelStorageChanged(app->getStorage().get());
    return;
  }
  static const std::set<std::string> kinds = {"MzRange", "CorrelationMzRange", "HypothesisTestMzRange", "PeakList",
                                              "ThresholdMzRange"};
  if (kinds.count(type) == 0) return;
  if (ut == TavriLabModel::ADDED && app->getStorage()) {
    getObjectComboBox()->addObject(app->getStorage()->getObject(id));
  } else if (ut == TavriLabModel::REMOVED) {
    getObjectComboBox()->removeObject(id);
  } else if (ut == TavriLabModel::CHANGED) {
    getObjectComboBox()->updateObject(id);
  }
}

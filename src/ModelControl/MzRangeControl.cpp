#include "src/ModelControl/MzRangeControl.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <locale>
#include <set>
#include <sstream>

#include "Common/IconTheme.h"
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

namespace {

// Thresholds of small intensities (0.001) must not be rounded away by the box.
constexpr int kMzRangeControlDecimals = 9;

std::string mzRangeControlNumber(double value) {
  std::ostringstream stream;
  stream.imbue(std::locale::classic());
  stream.precision(6);
  stream << value;
  return stream.str();
}

}  // namespace

MzRangeControl::MzRangeControl(QWidget* parent, MzRangeModel* model) : ModelControlBase(parent) {
  QWidget* content = getContentWidget();
  auto* layout = new QHBoxLayout(content);
  peakListDataButton_ = makeToolButton(content, "peakListDataButton", ":/Plotter/MzRangeData",
                                             "Display / Hide interactive m/z intervals data");
  peakListDataButton_->setCheckable(true);
  layout->addWidget(peakListDataButton_);
  thresholdSpinBox_ = new SlidableSpinBox(content);
  thresholdSpinBox_->setObjectName("thresholdSpinBox");
  thresholdSpinBox_->setPrefix("Threshold: ");
  thresholdSpinBox_->setDecimals(kMzRangeControlDecimals);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHorizontalStretch(100);
  thresholdSpinBox_->setSizePolicy(policy);
  layout->addWidget(thresholdSpinBox_);
  thresholdModeButton_ = makeToolButton(content, "thresholdModeButton", ":/Plotter/AboveThreshold",
                                              "Toggle upper or lower threshold");
  thresholdModeButton_->setCheckable(true);
  layout->addWidget(thresholdModeButton_);
  saveAsMzRangeButton_ = makeToolButton(content, "saveAsMzRangeButton", ":/StorageObjects/MzRangeAdd",
                                              "Save as m/z intervals");
  layout->addWidget(saveAsMzRangeButton_);
  createMzImagesButton_ = makeToolButton(content, "createMzImagesButton", ":/Plotter/MzRangeToSpatialView",
                                               "Create m/z images for every interval of the m/z intervals");
  createMzImagesButton_->setEnabled(false);
  layout->addWidget(createMzImagesButton_);

  connect(peakListDataButton_, &QToolButton::toggled, this, &MzRangeControl::onTogglePeakListDataButtonClicked);
  connect(thresholdSpinBox_, QOverload<double>::of(&SlidableSpinBox::valueChanged), this,
          &MzRangeControl::onPeakListThresholdSliderValueChanged);
  connect(thresholdModeButton_, &QToolButton::toggled, this, &MzRangeControl::onPeakListThresholdModeButtonClicked);
  connect(saveAsMzRangeButton_, &QToolButton::clicked, this, &MzRangeControl::onSaveAsMzRangeButtonClicked);
  connect(createMzImagesButton_, &QToolButton::clicked, this, &MzRangeControl::onCreateMzImagesButtonClicked);

  setTitle("m/z Intervals:");
  setIcon(QPixmap(":/StorageObjects/MzRange"));
  setResizable(false);
  setMzRangeModel(model);
}

TavriLabModel* MzRangeControl::application() const { return mzRangeModel_ ? mzRangeModel_->getModel() : nullptr; }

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

void MzRangeControl::onModelMzRangeChanged() {
  if (!mzRangeModel_) return;
  const auto& shown = mzRangeModel_->getMzRange();
  getObjectComboBox()->setCurrentObjectById(shown ? shown->getId() : std::string());
  if (!shown) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{peakListDataButton_, thresholdSpinBox_, thresholdModeButton_,
                                         saveAsMzRangeButton_, createMzImagesButton_}) {
      control->setEnabled(false);
    }
    const QSignalBlocker blocker(thresholdSpinBox_);
    thresholdSpinBox_->setSuffix(QString());
    thresholdSpinBox_->setValue(0);
    updateToolTip();
    return;
  }
  const SpectrumModel::Vector& values = mzRangeModel_->getSpectrumModel().getIntensities();
  {
    const QSignalBlocker blocker(thresholdSpinBox_);
    if (!values.empty()) {
      const auto [low, high] = std::minmax_element(values.begin(), values.end());
      thresholdSpinBox_->setRange(*low, *high);
      thresholdSpinBox_->setSingleStep((*high - *low) / 100);
    } else {
      thresholdSpinBox_->setRange(0, 0);
      thresholdSpinBox_->setSingleStep(1);
      thresholdSpinBox_->setValue(0);
    }
    thresholdSpinBox_->setSuffix(intervalSuffix());
  }
  updateToolTip();
  onModelPeakListDataVisibilityChanged(mzRangeModel_->getSpectrumModel().isVisible());
  onModelPeakListThresholdChanged(mzRangeModel_->getThreshold());
  onModelPeakListThresholdModeChanged(mzRangeModel_->getThresholdMode());
  const bool threshold = mzRangeModel_->isThresholdMzRange();
  for (QWidget* control :
       std::initializer_list<QWidget*>{peakListDataButton_, thresholdSpinBox_, thresholdModeButton_,
                                       saveAsMzRangeButton_}) {
    control->setEnabled(threshold);
  }
  createMzImagesButton_->setEnabled(true);
}

void MzRangeControl::onModelPeakListDataVisibilityChanged(bool b) {
  const QSignalBlocker blocker(peakListDataButton_);
  peakListDataButton_->setChecked(b);
}

void MzRangeControl::onModelPeakListThresholdChanged(double thr) {
  {
    const QSignalBlocker blocker(thresholdSpinBox_);
    thresholdSpinBox_->setValue(thr);
    if (mzRangeModel_ && mzRangeModel_->getMzRange()) thresholdSpinBox_->setSuffix(intervalSuffix());
  }
  updateToolTip();
}

void MzRangeControl::onModelPeakListThresholdModeChanged(std::int32_t mode) {
  {
    const QSignalBlocker blocker(thresholdModeButton_);
    thresholdModeButton_->setChecked(mode == 0);
  }
  if (mode == 1) {
    thresholdModeButton_->setIcon(IconTheme::icon(":/Plotter/AboveThreshold"));
    thresholdModeButton_->setToolTip("Switch to values below threshold");
  } else if (mode == 0) {
    thresholdModeButton_->setIcon(IconTheme::icon(":/Plotter/BelowThreshold"));
    thresholdModeButton_->setToolTip("Switch to values above threshold");
  }
  updateToolTip();
}

void MzRangeControl::onModelSpectraGroupChanged() {
  TavriLabModel* app = application();
  createMzImagesButton_->setEnabled(app && app->getSpectraGroupModel().getSpectraGroup() && mzRangeModel_ &&
                                    mzRangeModel_->getMzRange());
}

void MzRangeControl::onCurrentObjectChanged(tavri::ms::StorageObjectPtr obj) {
  if (mzRangeModel_) mzRangeModel_->setMzRange(std::dynamic_pointer_cast<tavri::ms::MzRange>(obj));
}

void MzRangeControl::onTogglePeakListDataButtonClicked(bool b) {
  if (mzRangeModel_) mzRangeModel_->getSpectrumModel().setVisible(b);
}

void MzRangeControl::onPeakListThresholdSliderValueChanged(double value) {
  if (mzRangeModel_) mzRangeModel_->setThreshold(value);
}

void MzRangeControl::onPeakListThresholdModeButtonClicked(bool b) {
  if (!mzRangeModel_) return;
  mzRangeModel_->setThresholdMode(b ? 0 : 1);
  const double low = thresholdSpinBox_->minimum();
  const double high = thresholdSpinBox_->maximum();
  // Over an empty range there is nothing to mirror; the threshold stays.
  if (!(high > low)) return;
  const double share = (thresholdSpinBox_->value() - low) / (high - low);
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

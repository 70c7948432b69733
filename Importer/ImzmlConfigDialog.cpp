#include "Importer/ImzmlConfigDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "Common/WindowFlags.h"
#include "tavri/ms/importer/imzml/ImzmlEnumerations.h"

using tavri::ms::importer::imzml::ImzmlConfig;
using tavri::ms::importer::imzml::ImzmlConfigStatus;
using tavri::ms::importer::imzml::RepresentationType;

namespace {

// Pixel sizes such as 12.7 µm must survive the dialog.
constexpr int imzmlConfigDialogDecimals = 2;

QDoubleSpinBox* imzmlConfigDialogSizeBox(QWidget* parent, const char* name) {
  auto* box = new QDoubleSpinBox(parent);
  box->setObjectName(name);
  box->setEnabled(false);
  box->setMinimumWidth(75);
  box->setDecimals(imzmlConfigDialogDecimals);
  box->setRange(0, 9999);
  return box;
}

QString imzmlConfigDialogRepresentationName(int type) {
  return QString::fromStdString(tavri::ms::importer::imzml::toString(static_cast<RepresentationType>(type)));
}

}  // namespace

struct ImzmlConfigDialog::Ui {
  QLabel* label;
  QLabel* pixelSizeLabel;
  QLabel* widthLabel_2;
  QDoubleSpinBox* pixelWidthSpinBox;
  QLabel* heightLabel;
  QDoubleSpinBox* pixelHeightSpinBox;
  QToolButton* lockPixelSize;
  QLabel* representationTypeLabel;
  QComboBox* representationTypeComboBox;
  QDialogButtonBox* buttonBox;
};

ImzmlConfigDialog::ImzmlConfigDialog(const ImzmlConfig& config, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui>()), original_(config) {
  setupUi();
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  connect(ui_->pixelHeightSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &ImzmlConfigDialog::validate);
  connect(ui_->pixelWidthSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &ImzmlConfigDialog::validate);
  connect(ui_->representationTypeComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &ImzmlConfigDialog::validate);
  installEventFilter(this);
  ui_->pixelWidthSpinBox->installEventFilter(this);
  ui_->pixelHeightSpinBox->installEventFilter(this);
  ui_->representationTypeComboBox->installEventFilter(this);

  ui_->pixelHeightSpinBox->setValue(config.pixelSizeY.value);
  ui_->pixelWidthSpinBox->setValue(config.pixelSizeX.value);
  shownWidth_ = ui_->pixelWidthSpinBox->value();
  shownHeight_ = ui_->pixelHeightSpinBox->value();

  QComboBox& combo = *ui_->representationTypeComboBox;
  combo.addItem(tr("Please select spectrum representation"), -1);
  combo.addItem(imzmlConfigDialogRepresentationName(1), 1);
  combo.addItem(imzmlConfigDialogRepresentationName(0), 0);
  combo.setCurrentIndex(combo.findData(static_cast<int>(config.representationType.value)));

  markWidget(ui_->pixelWidthSpinBox, config.pixelSizeX.status);
  markWidget(ui_->pixelHeightSpinBox, config.pixelSizeY.status);
  markWidget(ui_->representationTypeComboBox, config.representationType.status);

  if (config.pixelSizeX.status != ImzmlConfigStatus::OK || config.pixelSizeY.status != ImzmlConfigStatus::OK) {
    ui_->pixelWidthSpinBox->setEnabled(true);
    ui_->pixelHeightSpinBox->setEnabled(true);
    ui_->lockPixelSize->setEnabled(true);
    sizesEditable_ = true;
  }
  if (config.representationType.status != ImzmlConfigStatus::OK) {
    combo.setEnabled(true);
    combo.setCurrentIndex(0);
  }
  on_lockPixelSize_clicked(true);
  validate();
}

ImzmlConfigDialog::~ImzmlConfigDialog() = default;

void ImzmlConfigDialog::setupUi() {
  setObjectName("ImzmlConfigDialog");
  resize(375, 137);
  setWindowTitle(tr("Provide missing information"));
  auto* column = new QVBoxLayout(this);
  column->setObjectName("verticalLayout");
  ui_->label = new QLabel(tr("Not all fields of the imzML file are correctly filled. Please enter the missing details "
                             "or confirm information derived from the file."),
                          this);
  ui_->label->setObjectName("label");
  ui_->label->setWordWrap(true);
  column->addWidget(ui_->label);

  auto* form = new QFormLayout();
  form->setObjectName("formLayout");
  auto* labels = new QHBoxLayout();
  labels->setObjectName("horizontalLayout_3");
  labels->setContentsMargins(labels->contentsMargins().left(), 0, 0, labels->contentsMargins().bottom());
  ui_->pixelSizeLabel = new QLabel(tr("Pixel size [µm]"), this);
  ui_->pixelSizeLabel->setObjectName("pixelSizeLabel");
  ui_->widthLabel_2 = new QLabel(tr("Width:"), this);
  ui_->widthLabel_2->setObjectName("widthLabel_2");
  labels->addWidget(ui_->pixelSizeLabel);
  labels->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  labels->addWidget(ui_->widthLabel_2);

  auto* fieldsOuter = new QHBoxLayout();
  fieldsOuter->setObjectName("horizontalLayout_4");
  auto* fields = new QHBoxLayout();
  fields->setObjectName("horizontalLayout_2");
  fields->setContentsMargins(fields->contentsMargins().left(), 0, 0, fields->contentsMargins().bottom());
  ui_->pixelWidthSpinBox = imzmlConfigDialogSizeBox(this, "pixelWidthSpinBox");
  ui_->heightLabel = new QLabel(tr("Height:"), this);
  ui_->heightLabel->setObjectName("heightLabel");
  ui_->pixelHeightSpinBox = imzmlConfigDialogSizeBox(this, "pixelHeightSpinBox");
  ui_->lockPixelSize = new QToolButton(this);
  ui_->lockPixelSize->setObjectName("lockPixelSize");
  ui_->lockPixelSize->setEnabled(false);
  ui_->lockPixelSize->setIcon(QIcon(":/Plotter/Locked"));
  ui_->lockPixelSize->setCheckable(true);
  ui_->lockPixelSize->setChecked(true);
  fields->addWidget(ui_->pixelWidthSpinBox);
  fields->addWidget(ui_->heightLabel);
  fields->addWidget(ui_->pixelHeightSpinBox);
  fields->addWidget(ui_->lockPixelSize);
  fieldsOuter->addLayout(fields);
  form->setLayout(0, QFormLayout::LabelRole, labels);
  form->setLayout(0, QFormLayout::FieldRole, fieldsOuter);
  ui_->pixelSizeLabel->setBuddy(ui_->pixelWidthSpinBox);

  ui_->representationTypeLabel = new QLabel(tr("Spectrum representation"), this);
  ui_->representationTypeLabel->setObjectName("representationTypeLabel");
  ui_->representationTypeComboBox = new QComboBox(this);
  ui_->representationTypeComboBox->setObjectName("representationTypeComboBox");
  ui_->representationTypeComboBox->setEnabled(false);
  ui_->representationTypeComboBox->setToolTip(tr("Way in which the spectrum is represented, either with regularly "
                                                 "spaced data points or with a list of centroided peaks..\n"));
  ui_->representationTypeLabel->setBuddy(ui_->representationTypeComboBox);
  form->addRow(ui_->representationTypeLabel, ui_->representationTypeComboBox);
  column->addLayout(form);

  ui_->buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  ui_->buttonBox->setObjectName("buttonBox");
  column->addWidget(ui_->buttonBox);
  connect(ui_->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(ui_->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  QMetaObject::connectSlotsByName(this);
}

void ImzmlConfigDialog::markWidget(QWidget* widget, ImzmlConfigStatus status) {
  static const QString errorFrame =
      "#%0 {border-style: solid; border-width: 1px; border-color: red;}#%0 *{margin: 3px;}";
  static const QString warningFrame =
      "#%0 {border-style: solid; border-width: 1px; border-color: yellow;}#%0 *{margin: 3px;}";
  if (status == ImzmlConfigStatus::OK) {
    const auto saved = styleSheets_.find(widget);
    if (saved != styleSheets_.end()) widget->setStyleSheet(saved->second);
    return;
  }
  if (!styleSheets_.count(widget)) styleSheets_[widget] = widget->styleSheet();
  widget->setStyleSheet((status == ImzmlConfigStatus::Error ? errorFrame : warningFrame).arg(widget->objectName()));
}

void ImzmlConfigDialog::on_lockPixelSize_clicked(bool checked) {
  if (checked) {
    ui_->pixelHeightSpinBox->setEnabled(false);
    ui_->pixelHeightSpinBox->setValue(ui_->pixelWidthSpinBox->value());
    lockConnection_ = connect(ui_->pixelWidthSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged),
                              ui_->pixelHeightSpinBox, &QDoubleSpinBox::setValue);
    ui_->lockPixelSize->setIcon(QIcon(":Plotter/Locked"));
    focusWidget_ = ui_->pixelWidthSpinBox;
    QTimer::singleShot(0, this, &ImzmlConfigDialog::onTimeout);
  } else {
    ui_->pixelHeightSpinBox->setEnabled(true);
    disconnect(lockConnection_);
    ui_->lockPixelSize->setIcon(QIcon(":Plotter/Unlocked"));
  }
}

void ImzmlConfigDialog::validate() {
  QPushButton* ok = ui_->buttonBox->button(QDialogButtonBox::Ok);
  ok->setEnabled(true);
  if (ui_->pixelHeightSpinBox->value() == 0.0 || ui_->pixelWidthSpinBox->value() == 0.0 ||
      ui_->representationTypeComboBox->currentData().toInt() == -1) {
    ok->setEnabled(false);
  }
}

bool ImzmlConfigDialog::eventFilter(QObject* object, QEvent* event) {
  if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusAboutToChange)) {
    focusWidget_ = object;
    QTimer::singleShot(0, this, &ImzmlConfigDialog::onTimeout);
  }
  return QDialog::eventFilter(object, event);
}

void ImzmlConfigDialog::onTimeout() {
  if (focusWidget_ == ui_->pixelWidthSpinBox || focusWidget_ == ui_->pixelHeightSpinBox) {
    static_cast<QDoubleSpinBox*>(focusWidget_.data())->selectAll();
  }
}

ImzmlConfig ImzmlConfigDialog::getConfig() const {
  ImzmlConfig config;
  // Sizes the file states reliably, and sizes left as shown (rounded to two decimals there),
  // keep the file's exact value.
    const double width = ui_->pixelWidthSpinBox->value();
  const double height = ui_->pixelHeightSpinBox->value();
  config.pixelSizeX.value = !sizesEditable_ || width == shownWidth_ ? original_.pixelSizeX.value : width;
  config.pixelSizeY.value = !sizesEditable_ || height == shownHeight_ ? original_.pixelSizeY.value : height;
  config.representationType.value =
      static_cast<RepresentationType>(ui_->representationTypeComboBox->currentData().toInt());
  config.setStatusOfAll(ImzmlConfigStatus::OK);
  return config;
}

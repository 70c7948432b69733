#include "src/FileSettingsDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Common/WindowFlags.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"

using tavri::ms::QuantityUnit;
using tavri::ms::pipeline::IntervalProcessingMode;

FileSettingsDialog::FileSettingsDialog(TavriLabModel& model, QWidget* parent) : QDialog(parent), model_(model) {
  buildForm();
  // The change slot is connected already: the first item selects itself and sets the limit.
  intervalWidthModeBox_->addItem("%", static_cast<int>(QuantityUnit::PERCENT));
  intervalWidthModeBox_->addItem("ppm", static_cast<int>(QuantityUnit::PPM));
  intervalWidthModeBox_->addItem("Da", static_cast<int>(QuantityUnit::DALTON));
  intervalWidthModeBox_->addItem("mDa", static_cast<int>(QuantityUnit::MILLI_DALTON));
  const tavri::ms::Quantity width = model_.getIntervalWidth();
  intervalWidthModeBox_->setCurrentIndex(intervalWidthModeBox_->findData(static_cast<int>(width.getUnit())));
  showHalfWidth(width.getValue() * 0.5);

  intervalModeBox_->addItem(tr("Maximal Value on Interval"), static_cast<int>(IntervalProcessingMode::MAXIMUM));
  intervalModeBox_->addItem(tr("Mean Value on Interval"), static_cast<int>(IntervalProcessingMode::MEAN));
  intervalModeBox_->setCurrentIndex(
      intervalModeBox_->findData(static_cast<int>(model_.getIntervalProcessingMode())));

  if (const auto& storage = model_.getStorage()) {
    tavri::ms::MetaInformation global = storage->getGlobalMetaInformation();
    global.setPath("");
    if (global.hasValue("Comment")) commentTextEdit_->setPlainText(QString::fromStdString(global.getValue("Comment")));
  }
}

FileSettingsDialog::~FileSettingsDialog() = default;

void FileSettingsDialog::buildForm() {
  setObjectName("FileSettingsDialog");
  setWindowTitle(tr("File Properties"));
  setModal(true);
  resize(464, 408);
  auto* layout = new QVBoxLayout(this);
  auto* explanation = new QLabel(tr("Whenever working with m/z values, Tavri Lab uses a minimal uncertainty interval "
                                    "to compensate inter spectra alignment problems."),
                                 this);
  explanation->setObjectName("label_4");
  explanation->setWordWrap(true);
  layout->addWidget(explanation);

  auto* widthRow = new QHBoxLayout;
  auto* widthLabel = new QLabel(tr("Interval Width"), this);
  widthLabel->setObjectName("label_26");
  widthRow->addWidget(widthLabel);
  widthRow->addStretch();
  intervalWidthBox_ = new QDoubleSpinBox(this);
  intervalWidthBox_->setObjectName("intervalWidthBox");
  intervalWidthBox_->setMaximumWidth(100);
  intervalWidthBox_->setDecimals(3);
  intervalWidthBox_->setRange(0, 100000);
  intervalWidthBox_->setPrefix(QString::fromUtf8("± "));
  widthRow->addWidget(intervalWidthBox_);
  intervalWidthModeBox_ = new QComboBox(this);
  intervalWidthModeBox_->setObjectName("intervalWidthModeBox");
  intervalWidthModeBox_->setMaximumWidth(70);
  widthRow->addWidget(intervalWidthModeBox_);
  layout->addLayout(widthRow);

  auto* modeRow = new QHBoxLayout;
  auto* modeLabel = new QLabel(tr("Interval Processing Mode"), this);
  modeLabel->setObjectName("label_27");
  modeRow->addWidget(modeLabel);
  modeRow->addStretch();
  intervalModeBox_ = new QComboBox(this);
  intervalModeBox_->setObjectName("intervalModeBox");
  modeRow->addWidget(intervalModeBox_);
  layout->addLayout(modeRow);

  auto* group = new QGroupBox(tr("Comments"), this);
  group->setObjectName("groupBox");
  auto* groupLayout = new QVBoxLayout(group);
  commentTextEdit_ = new QPlainTextEdit(group);
  commentTextEdit_->setObjectName("commentTextEdit");
  commentTextEdit_->setReadOnly(true);
  groupLayout->addWidget(commentTextEdit_);
  layout->addWidget(group);

  auto* bottom = new QHBoxLayout;
  resetButton_ = new QPushButton(tr("Reset to Defaults"), this);
  resetButton_->setObjectName("resetButton");
  bottom->addWidget(resetButton_);
  buttonBox_ = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  buttonBox_->setObjectName("buttonBox");
  bottom->addWidget(buttonBox_);
  layout->addLayout(bottom);
  connect(buttonBox_, &QDialogButtonBox::accepted, this, &FileSettingsDialog::accept);
  connect(buttonBox_, &QDialogButtonBox::rejected, this, &FileSettingsDialog::reject);

  QMetaObject::connectSlotsByName(this);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
}

void FileSettingsDialog::showHalfWidth(double halfWidth) {
  intervalWidthBox_->setValue(halfWidth);
  exactHalfWidth_ = halfWidth;
  shownHalfWidth_ = intervalWidthBox_->value();
}

void FileSettingsDialog::on_intervalWidthModeBox_currentIndexChanged(QString) {
  double maximum = 100000;  // ppm and mDa
  switch (static_cast<QuantityUnit>(intervalWidthModeBox_->currentData().toInt())) {
    case QuantityUnit::PERCENT: maximum = 10; break;
    case QuantityUnit::DALTON: maximum = 100; break;
    default: break;
  }
  intervalWidthBox_->setMaximum(maximum);
}

void FileSettingsDialog::on_resetButton_clicked() {
  intervalModeBox_->setCurrentText(tr("Maximal Value on Interval"));
  intervalWidthModeBox_->setCurrentText("Da");
  showHalfWidth(model_.getSpectraGroupModel().getAverageBinSize());
}

void FileSettingsDialog::accept() {
  // The box shows 3 decimals: doubling what it shows would turn 0.125 % into 0.126 % (and
  // recompute every image) or 0.00025 Da into 0. Unless the number was edited, the exact one holds.
  const double halfWidth = intervalWidthBox_->value() == shownHalfWidth_ ? exactHalfWidth_ : intervalWidthBox_->value();
  const tavri::ms::Quantity width(halfWidth * 2,
                                  static_cast<QuantityUnit>(intervalWidthModeBox_->currentData().toInt()));
  model_.setIntervalWidthAndProcessingMode(width,
                                           static_cast<IntervalProcessingMode>(intervalModeBox_->currentData().toInt()));
  if (const auto& storage = model_.getStorage()) {
    tavri::ms::MetaInformation comment;
    comment.setValue("Comment", commentTextEdit_->toPlainText().toStdString());
    storage->setGlobalMetaInformation(comment);
  }
  QDialog::accept();
}

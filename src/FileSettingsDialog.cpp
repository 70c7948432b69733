/*
 * Edits a project's interval width, interval processing mode and comment, and hands them over only
 * in accept(). The constructor fills the widgets from the model and, when a storage is open, takes
 * the comment from its global meta information. The width box holds half of the model's width, so
 * the value is halved on the way in and doubled on the way out. Because the box rounds,
 * showHalfWidth() keeps the exact number beside the displayed one, and accept() compares the box
 * with the latter to choose between them.
 */
#include "src/FileSettingsDialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPlainTextEdit>

#include "Common/NumberFieldGuard.h"
#include "Common/WindowFlags.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "ui_FileSettingsDialog.h"

using tavri::ms::QuantityUnit;
using tavri::ms::pipeline::IntervalProcessingMode;

FileSettingsDialog::FileSettingsDialog(TavriLabModel& model, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::FileSettingsDialog>()), model_(model) {
  ui_->setupUi(this);
  NumberFieldGuard::guardAll(this, {ui_->buttonBox->button(QDialogButtonBox::Save)});
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  // The change slot is connected already: the first item selects itself and sets the limit.
  ui_->intervalWidthModeBox->addItem("%", static_cast<int>(QuantityUnit::PERCENT));
  ui_->intervalWidthModeBox->addItem("ppm", static_cast<int>(QuantityUnit::PPM));
  ui_->intervalWidthModeBox->addItem("Da", static_cast<int>(QuantityUnit::DALTON));
  ui_->intervalWidthModeBox->addItem("mDa", static_cast<int>(QuantityUnit::MILLI_DALTON));
  const tavri::ms::Quantity width = model_.getIntervalWidth();
  // The unit has to be selected before the value is set, because selecting it sets the box's
  // maximum. A half width of 200 ppm set while the limit for % still applied would be cut to 10.
  ui_->intervalWidthModeBox->setCurrentIndex(ui_->intervalWidthModeBox->findData(static_cast<int>(width.getUnit())));
  showHalfWidth(width.getValue() * 0.5);

  ui_->intervalModeBox->addItem(tr("Maximal Value on Interval"), static_cast<int>(IntervalProcessingMode::MAXIMUM));
  ui_->intervalModeBox->addItem(tr("Mean Value on Interval"), static_cast<int>(IntervalProcessingMode::MEAN));
  ui_->intervalModeBox->setCurrentIndex(
      ui_->intervalModeBox->findData(static_cast<int>(model_.getIntervalProcessingMode())));

  if (const auto& storage = model_.getStorage()) {
    tavri::ms::MetaInformation global = storage->getGlobalMetaInformation();
    global.setPath("");
    if (global.hasValue("Comment")) ui_->commentTextEdit->setPlainText(QString::fromStdString(global.getValue("Comment")));
  }
}

FileSettingsDialog::~FileSettingsDialog() = default;

void FileSettingsDialog::showHalfWidth(double halfWidth) {
  ui_->intervalWidthBox->setValue(halfWidth);
  exactHalfWidth_ = halfWidth;
  // Read back after rounding and clamping, so that accept() can tell an edit from mere rounding:
  // 0.0004 is held as 0, and a box still at 0 means 0.0004.
  shownHalfWidth_ = ui_->intervalWidthBox->value();
}

void FileSettingsDialog::on_intervalWidthModeBox_currentIndexChanged(QString) {
  // The number is not converted between units, only limited. Lowering the maximum also pulls the
  // current value down: 200 ppm switched to % leaves 10, which no longer equals the shown value,
  // so accept() takes the 10 from the box.
  double maximum = 100000;  // ppm and mDa
  switch (static_cast<QuantityUnit>(ui_->intervalWidthModeBox->currentData().toInt())) {
    case QuantityUnit::PERCENT: maximum = 10; break;
    case QuantityUnit::DALTON: maximum = 100; break;
    default: break;
  }
  ui_->intervalWidthBox->setMaximum(maximum);
}

void FileSettingsDialog::on_resetButton_clicked() {
  ui_->intervalModeBox->setCurrentText(tr("Maximal Value on Interval"));
  // The unit goes first here too, as it raises a limit of 10 left by %. The bin size is entered as
  // the half width: 0.02 is shown as 0.02 and saved as a width of 0.04.
  ui_->intervalWidthModeBox->setCurrentText("Da");
  showHalfWidth(model_.getSpectraGroupModel().getAverageBinSize());
}

void FileSettingsDialog::accept() {
  // The box shows 3 decimals: doubling what it shows would turn 0.125 % into 0.126 % (and
  // recompute every image) or 0.00025 Da into 0. Unless the number was edited, the exact one holds.
  const double halfWidth = ui_->intervalWidthBox->value() == shownHalfWidth_ ? exactHalfWidth_ : ui_->intervalWidthBox->value();
  const tavri::ms::Quantity width(halfWidth * 2,
                                  static_cast<QuantityUnit>(ui_->intervalWidthModeBox->currentData().toInt()));
  model_.setIntervalWidthAndProcessingMode(width,
                                           static_cast<IntervalProcessingMode>(ui_->intervalModeBox->currentData().toInt()));
  // Without an open storage the comment is dropped, while the interval settings above still reach
  // the model.
  if (const auto& storage = model_.getStorage()) {
    tavri::ms::MetaInformation comment;
    comment.setValue("Comment", ui_->commentTextEdit->toPlainText().toStdString());
    storage->setGlobalMetaInformation(comment);
  }
  QDialog::accept();
}

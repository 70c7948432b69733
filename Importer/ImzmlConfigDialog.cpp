/*
 * Lets the user complete or correct the pixel size and spectrum representation read from an imzML
 * file. The constructor fills the form, remembers the sizes as the boxes show them, enables what
 * is not reliable and starts with width and height locked together. Each change of a value runs
 * validate(), which decides whether OK can be pressed. getConfig() then compares the boxes with
 * the remembered sizes to choose between the file's exact numbers and the entered ones.
 */
#include "Importer/ImzmlConfigDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "Common/NumberFieldGuard.h"
#include "Common/WindowFlags.h"
#include "tavri/ms/importer/imzml/ImzmlEnumerations.h"
#include "ui_ImzmlConfigDialog.h"

using tavri::ms::importer::imzml::ImzmlConfig;
using tavri::ms::importer::imzml::ImzmlConfigStatus;
using tavri::ms::importer::imzml::RepresentationType;

namespace {

QString imzmlConfigDialogRepresentationName(int type) {
  return QString::fromStdString(tavri::ms::importer::imzml::toString(static_cast<RepresentationType>(type)));
}

}  // namespace

ImzmlConfigDialog::ImzmlConfigDialog(const ImzmlConfig& config, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::ImzmlConfigDialog>()), original_(config) {
  // The form keeps two decimals in the size boxes: pixel sizes such as 12.7 µm survive the dialog.
  ui_->setupUi(this);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  NumberFieldGuard::guardAll(this, {ui_->buttonBox->button(QDialogButtonBox::Ok)});
  for (QDoubleSpinBox* box : {ui_->pixelWidthSpinBox, ui_->pixelHeightSpinBox}) {
    NumberFieldGuard::guard(box)->setDescription(tr("Enter a pixel size above 0 and up to 9999.00 µm."));
  }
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
  // Read back from the boxes rather than from config, so the remembered values carry the same
  // rounding that getConfig() will meet: 12.3456 is remembered as 12.35. This must happen before
  // the lock below copies the width into the height box.
  shownWidth_ = ui_->pixelWidthSpinBox->value();
  shownHeight_ = ui_->pixelHeightSpinBox->value();

  QComboBox& combo = *ui_->representationTypeComboBox;
  // The item data, not the index, carries the RepresentationType value. The -1 of the prompt
  // matches no choice, and validate() looks for it.
  combo.addItem(tr("Please select spectrum representation"), -1);
  combo.addItem(imzmlConfigDialogRepresentationName(1), 1);
  combo.addItem(imzmlConfigDialogRepresentationName(0), 0);
  combo.setCurrentIndex(combo.findData(static_cast<int>(config.representationType.value)));

  markWidget(ui_->pixelWidthSpinBox, config.pixelSizeX.status);
  markWidget(ui_->pixelHeightSpinBox, config.pixelSizeY.status);
  markWidget(ui_->representationTypeComboBox, config.representationType.status);

  // One doubtful size opens both boxes, since the lock ties them together.
  if (config.pixelSizeX.status != ImzmlConfigStatus::OK || config.pixelSizeY.status != ImzmlConfigStatus::OK) {
    ui_->pixelWidthSpinBox->setEnabled(true);
    ui_->pixelHeightSpinBox->setEnabled(true);
    ui_->lockPixelSize->setEnabled(true);
    sizesEditable_ = true;
  }
  if (config.representationType.status != ImzmlConfigStatus::OK) {
    combo.setEnabled(true);
    // Puts the prompt back even if the file named a representation, so the user has to choose one
    // before OK is enabled.
    combo.setCurrentIndex(0);
  }
  on_lockPixelSize_clicked(true);
  // Setting a box to the value it already holds emits no valueChanged, so the first state of OK
  // can't be left to the signals.
  validate();
}

ImzmlConfigDialog::~ImzmlConfigDialog() = default;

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
  // Saved at the first marking only; a second one would otherwise store the coloured frame as the
  // widget's own style.
  if (!styleSheets_.count(widget)) styleSheets_[widget] = widget->styleSheet();
  // One arg() call fills both %0 markers with the object name, which limits the frame to this
  // widget.
  widget->setStyleSheet((status == ImzmlConfigStatus::Error ? errorFrame : warningFrame).arg(widget->objectName()));
}

void ImzmlConfigDialog::on_lockPixelSize_clicked(bool checked) {
  if (checked) {
    ui_->pixelHeightSpinBox->setEnabled(false);
    ui_->pixelHeightSpinBox->setValue(ui_->pixelWidthSpinBox->value());
    // The connection is kept so that unlocking cuts this link alone and leaves the validate()
    // connection of the width box in place.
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
    // Selecting waits for the next pass of the event loop, because the focus or mouse handling
    // still under way could undo the selection.
    QTimer::singleShot(0, this, &ImzmlConfigDialog::onTimeout);
  }
  return QDialog::eventFilter(object, event);
}

void ImzmlConfigDialog::onTimeout() {
  if (focusWidget_ == ui_->pixelWidthSpinBox || focusWidget_ == ui_->pixelHeightSpinBox) {
    // The comparison above makes this cast valid: focusWidget_ may also be the combo box or the
    // dialog, or null once its object is gone.
    static_cast<QDoubleSpinBox*>(focusWidget_.data())->selectAll();
  }
}

ImzmlConfig ImzmlConfigDialog::getConfig() const {
  ImzmlConfig config;
  // Sizes the file states reliably, and sizes left as shown (rounded to two decimals there),
  // keep the file's exact value.
    const double width = ui_->pixelWidthSpinBox->value();
  const double height = ui_->pixelHeightSpinBox->value();
  // Without the sizesEditable_ test a reliable 50 by 25 µm would come back as 50 by 50, because
  // the lock has copied the width into the height box. With editable sizes, an untouched 12.3456
  // shown as 12.35 returns 12.3456, while an entered 12.4 returns 12.4.
  config.pixelSizeX.value = !sizesEditable_ || width == shownWidth_ ? original_.pixelSizeX.value : width;
  config.pixelSizeY.value = !sizesEditable_ || height == shownHeight_ ? original_.pixelSizeY.value : height;
  config.representationType.value =
      static_cast<RepresentationType>(ui_->representationTypeComboBox->currentData().toInt());
  config.setStatusOfAll(ImzmlConfigStatus::OK);
  return config;
}

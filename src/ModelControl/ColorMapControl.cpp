#include "src/ModelControl/ColorMapControl.h"

#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <memory>

#include "Common/prompts/Prompts.h"
#include "src/Model/ColorMapModel.h"
#include "src/Model/NamedColorMaps.h"

namespace {

constexpr int kColorMapControlIconWidth = 32;
constexpr int kColorMapControlIconHeight = 16;
const char* const kColorMapControlManual = "Manual";
const char* const kColorMapControlCustom = "Gradient Custom";

QPixmap colorMapControlPreview(const ColorMapModel& model) {
  return model.createPixmap(kColorMapControlIconWidth, kColorMapControlIconHeight);
}

}  // namespace

ColorMapControl::ColorMapControl(QWidget* parent) : QWidget(parent) {
  setObjectName("ColorMapControl");
  setWindowTitle("Form");
  resize(50, 26);
  setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
  auto* layout = new QHBoxLayout(this);
  layout->setObjectName("horizontalLayout");
  layout->setSpacing(6);
  layout->setContentsMargins(0, 0, 0, 0);
  comboBox_ = new QComboBox(this);
  comboBox_->setObjectName("comboBox");
  comboBox_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  comboBox_->setMaximumSize(45, QWIDGETSIZE_MAX);
  comboBox_->setIconSize(QSize(kColorMapControlIconWidth, kColorMapControlIconHeight));
  layout->addWidget(comboBox_);
  comboBox_->setStyleSheet(
      "QComboBox {border: 1px solid gray;   padding: 0px;   margin: 0px;}QComboBox::drop-down {   subcontrol-origin: "
      "padding;   subcontrol-position: top right;   width: 10px;   border-left: 1px solid darkgray;   "
      "border-top-right-radius: 3px;   border-bottom-right-radius: 3px;}");

  view_ = new QTreeWidget();
  view_->setHeaderHidden(true);
  view_->setIconSize(QSize(kColorMapControlIconWidth, kColorMapControlIconHeight));
  view_->setColumnCount(2);
  view_->setMinimumWidth(view_->header()->length());
  view_->setRootIsDecorated(false);

  ColorMapModel preview("tmp", nullptr);
  for (const QString& name : getColorMapNames()) {
    preview.setColorMap(name, 0, 0);
    auto* item = new QTreeWidgetItem();
    item->setIcon(0, colorMapControlPreview(preview));
    item->setText(1, name);
    item->setData(0, Qt::UserRole, name);
    view_->addTopLevelItem(item);
  }
  view_->resizeColumnToContents(0);
  view_->resizeColumnToContents(1);

  const QSignalBlocker blocker(comboBox_);
  comboBox_->setModel(view_->model());
  comboBox_->setView(view_);
  connect(comboBox_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &ColorMapControl::on_comboBox_currentIndexChanged);
}

ColorMapControl::~ColorMapControl() = default;

void ColorMapControl::setModel(ColorMapModel* model) {
  if (model_) model_->disconnect(this);
  model_ = model;
  if (!model) return;
  onModelColorMapChanged(model->getColorMapName());
  onModelManualColorsChanged();
  connect(model, &ColorMapModel::colorMapChanged, this, &ColorMapControl::onModelColorMapChanged);
  connect(model, &ColorMapModel::manualColorsChanged, this, &ColorMapControl::onModelManualColorsChanged);
}

void ColorMapControl::on_comboBox_currentIndexChanged(int index) {
  const QString name = comboBox_->itemData(index, Qt::UserRole).toString();
  if (!model_) return;
  if (name != kColorMapControlCustom) {
    model_->setColorMap(name, 0, 0);
    return;
  }
  double hue = 0;
  double saturation = 0;
  QColorDialog dialog(this);
  if (prompts().exec(dialog) == QDialog::Accepted) {
    const QColor color = dialog.currentColor();
    hue = color.hsvHue() / 359.0;
    saturation = color.hsvSaturation() / 255.0;
  }
  // The dialog's loop may have let the model go.
  if (!model_) return;
  model_->setColorMap(kColorMapControlCustom, hue, saturation);
  comboBox_->setItemIcon(index, colorMapControlPreview(*model_));
}

void ColorMapControl::onModelColorMapChanged(QString name) {
  if (!model_) return;
  const QSignalBlocker blocker(comboBox_);
  const int row = comboBox_->findData(name, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
  comboBox_->setCurrentIndex(row);
  if (row >= 0) comboBox_->setItemIcon(row, colorMapControlPreview(*model_));
}

void ColorMapControl::onModelManualColorsChanged() {
  if (!model_) return;
  QTreeWidgetItem* row = nullptr;
  for (int i = 0; i < view_->topLevelItemCount(); ++i) {
    if (view_->topLevelItem(i)->text(1) == kColorMapControlManual) row = view_->topLevelItem(i);
  }
  const QList<QColor>& colors = model_->getManualColors();
  if (!colors.isEmpty()) {
    if (!row) {
      row = new QTreeWidgetItem();
      view_->addTopLevelItem(row);
    }
    ColorMapModel preview("tmp", nullptr);
    preview.setColorMap(kColorMapControlManual, 0, 0);
    preview.setManualColors(colors);
    row->setIcon(0, colorMapControlPreview(preview));
    row->setText(1, kColorMapControlManual);
    row->setData(0, Qt::UserRole, QString(kColorMapControlManual));
  } else if (row) {
    // The combo box would move on to "Gradient Custom" and open its colour dialog unasked.
    {
      const QSignalBlocker blocker(comboBox_);
      delete row;
    }
    onModelColorMapChanged(model_->getColorMapName());
  }
}

/*
 * Offers the named colour maps in a combo box with preview icons and keeps the box and a
 * ColorMapModel in step. A user's choice reaches the model through
 * on_comboBox_currentIndexChanged, and the model's own changes come back through the two onModel
 * slots. These set the selection with the box's signals blocked, so that it is not taken for a
 * user's choice. A "Manual" row follows the model's manual colours.
 */
#include "src/ModelControl/ColorMapControl.h"

#include <QColorDialog>
#include <QComboBox>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <memory>

#include "Common/prompts/Prompts.h"
#include "src/Model/ColorMapModel.h"
#include "src/Model/NamedColorMaps.h"
#include "ui_ColorMapControl.h"

namespace {

constexpr int kColorMapControlIconWidth = 32;
constexpr int kColorMapControlIconHeight = 16;
const char* const kColorMapControlManual = "Manual";
const char* const kColorMapControlCustom = "Gradient Custom";

QPixmap colorMapControlPreview(const ColorMapModel& model) {
  return model.createPixmap(kColorMapControlIconWidth, kColorMapControlIconHeight);
}

}  // namespace

ColorMapControl::ColorMapControl(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::ColorMapControl>()) {
  ui_->setupUi(this);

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
    // The box searches its first column, so the name is stored there as data; the visible text
    // sits in the second column, for the pop-up.
    item->setData(0, Qt::UserRole, name);
    view_->addTopLevelItem(item);
  }
  view_->resizeColumnToContents(0);
  view_->resizeColumnToContents(1);

  const QSignalBlocker blocker(ui_->comboBox);
  // Qt requires the box to use the tree widget's own model before that widget is set as its view.
  ui_->comboBox->setModel(view_->model());
  ui_->comboBox->setView(view_);
}

ColorMapControl::~ColorMapControl() = default;

// Null detaches the control. A new model is read once before connecting, as its signals report
// later changes only.
void ColorMapControl::setModel(ColorMapModel* model) {
  if (model_) model_->disconnect(this);
  model_ = model;
  if (!model) return;
  onModelColorMapChanged(model->getColorMapName());
  onModelManualColorsChanged();
  connect(model, &ColorMapModel::colorMapChanged, this, &ColorMapControl::onModelColorMapChanged);
  connect(model, &ColorMapModel::manualColorsChanged, this, &ColorMapControl::onModelManualColorsChanged);
}

// Connected by setupUi through its name, so renaming this slot or the combo box breaks the link
// without a compile error.
void ColorMapControl::on_comboBox_currentIndexChanged(int index) {
  const QString name = ui_->comboBox->itemData(index, Qt::UserRole).toString();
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
    // Scales Qt's integer ranges to fractions: hue 120 becomes about 0.334 and saturation 128
    // about 0.502. If the dialog is cancelled, the custom map is still set, with both at 0.
    hue = color.hsvHue() / 359.0;
    saturation = color.hsvSaturation() / 255.0;
  }
  // The dialog's loop may have let the model go.
  if (!model_) return;
  model_->setColorMap(kColorMapControlCustom, hue, saturation);
  ui_->comboBox->setItemIcon(index, colorMapControlPreview(*model_));
}

void ColorMapControl::onModelColorMapChanged(QString name) {
  if (!model_) return;
  // Without the blocker, a custom map set on the model from elsewhere would select its row here
  // and open the colour dialog.
  const QSignalBlocker blocker(ui_->comboBox);
  const int row = ui_->comboBox->findData(name, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
  // An unknown name gives row -1, which leaves the box without a selection.
  ui_->comboBox->setCurrentIndex(row);
  if (row >= 0) ui_->comboBox->setItemIcon(row, colorMapControlPreview(*model_));
}

void ColorMapControl::onModelManualColorsChanged() {
  if (!model_) return;
  QTreeWidgetItem* row = nullptr;
  for (int i = 0; i < view_->topLevelItemCount(); ++i) {
    // An existing row is reused, so repeated changes of the manual colours redraw one row instead
    // of adding more.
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
      const QSignalBlocker blocker(ui_->comboBox);
      delete row;
    }
    // The box may have moved to another row while its signals were blocked, so the selection is
    // taken from the model again.
    onModelColorMapChanged(model_->getColorMapName());
  }
}

#include "src/GeneralSettingsDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "Common/ColorIcons.h"
#include "Common/WindowFlags.h"
#include "Common/prompts/Prompts.h"
#include "Storage/Attributes/AttributeValueTypeComboBoxDelegate.h"
#include "Storage/Attributes/GlobalAttributeListModel.h"
#include "Storage/Attributes/GlobalAttributeSettings.h"
#include "src/GeneralSettings.h"
#include "src/ModelControl/DeleteItemDelegate.h"

namespace {

QLabel* generalSettingsDialogLabel(const char* name, const QString& text, bool wrap, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setWordWrap(wrap);
  return label;
}

QFrame* generalSettingsDialogLine(const char* name, QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setObjectName(name);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

// A labelled field in a row of its own.
void generalSettingsDialogRow(QVBoxLayout* layout, QLabel* label, QWidget* field) {
  auto* row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(field);
  row->addStretch();
  layout->addLayout(row);
}

// A spin box with its label in a row of its own.
template <typename Box>
Box* generalSettingsDialogBox(QVBoxLayout* layout, const char* labelName, const QString& label, const char* name,
                              double minimum, double maximum, const QString& suffix, QWidget* parent) {
  auto* box = new Box(parent);
  box->setObjectName(name);
  box->setRange(minimum, maximum);
  box->setSuffix(suffix);
  generalSettingsDialogRow(layout, generalSettingsDialogLabel(labelName, label, false, parent), box);
  return box;
}

}  // namespace

GeneralSettingsDialog::GeneralSettingsDialog(QWidget* parent) : QDialog(parent) {
  buildForm();
  settings_ = new GeneralSettings(this);
  attributeView_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  attributeView_->setItemDelegateForColumn(1, new AttributeValueTypeComboBoxDelegate(attributeView_));
  attributeView_->setItemDelegateForColumn(2, new DeleteItemDelegate(attributeView_));
  loadValues();
  attributeView_->installEventFilter(this);
  attributeView_->viewport()->installEventFilter(this);
}

GeneralSettingsDialog::~GeneralSettingsDialog() = default;

void GeneralSettingsDialog::buildForm() {
  setObjectName("GeneralSettingsDialog");
  resize(563, 651);
  setMinimumSize(560, 560);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setWindowTitle(tr("Settings"));
  auto* layout = new QVBoxLayout(this);

  layout->addWidget(generalSettingsDialogLabel(
      "label_25",
      tr("M/z images can be displayed in different ways. With linear interpolation the data points are linearly "
         "connected. Without linear interpolation the data is displayed as a step function. With interpolation "
         "enabled the images appear smoother."),
      true, this));
  svLinearInterpolationCheckBox_ = new QCheckBox(tr("Use Linear Interpolation"), this);
  svLinearInterpolationCheckBox_->setObjectName("svLinearInterpolationCheckBox");
  layout->addWidget(svLinearInterpolationCheckBox_);
  layout->addWidget(generalSettingsDialogLine("line", this));

  layout->addWidget(generalSettingsDialogLabel(
      "label_9",
      tr("The automatic hotspot removal function uses quantiles for calculating the values. Here you can adjust "
         "the quantiles to suit your needs. These quantiles are also used in the the intensity boxplot view."),
      true, this));
  lowQuantileDoubleSpinBox_ = generalSettingsDialogBox<QDoubleSpinBox>(
      layout, "label_7", tr("Low Quantile"), "lowQuantileDoubleSpinBox", 0, 99.9, "%", this);
  lowQuantileDoubleSpinBox_->setSingleStep(0.5);
  lowQuantileDoubleSpinBox_->setDecimals(2);
  topQuantileDoubleSpinBox_ = generalSettingsDialogBox<QDoubleSpinBox>(
      layout, "label_8", tr("High Quantile"), "topQuantileDoubleSpinBox", 0.1, 100, "%", this);
  topQuantileDoubleSpinBox_->setSingleStep(0.5);
  topQuantileDoubleSpinBox_->setDecimals(2);
  layout->addWidget(generalSettingsDialogLine("line_2", this));

  layout->addWidget(generalSettingsDialogLabel(
      "label_11",
      tr("In many views you can rotate the data by pressing CTRL + Arrow Keys. Here you can adjust the rotation "
         "angle for each keypress."),
      true, this));
  turnRateSpinBox_ = generalSettingsDialogBox<QSpinBox>(layout, "label_19", tr("Rotation Angle"), "turnRateSpinBox",
                                                       1, 90, QString::fromUtf8("°"), this);
  turnRateSpinBox_->setValue(15);
  layout->addWidget(generalSettingsDialogLine("line_3", this));

  layout->addWidget(generalSettingsDialogLabel(
      "label_2", tr("Change the region line width for larger or smaller regions in the views"), false, this));
  regionLineWidthSpinBox_ = generalSettingsDialogBox<QDoubleSpinBox>(
      layout, "label_3", tr("Region Line Width"), "regionLineWidthSpinBox", 1, 5, QString(), this);
  regionLineWidthSpinBox_->setSingleStep(0.1);
  regionLineWidthSpinBox_->setValue(2);
  layout->addWidget(generalSettingsDialogLine("line_4", this));

  layout->addWidget(
      generalSettingsDialogLabel("label", tr("Change the width of lines and the font size in the plots"), false, this));
  plotterLineWidthBox_ = generalSettingsDialogBox<QSpinBox>(layout, "label_4", tr("Line Width"), "plotterLineWidthBox",
                                                           1, 10, "px", this);
  plotterFontSizeBox_ = generalSettingsDialogBox<QSpinBox>(layout, "label_6", tr("Font Size"), "plotterFontSizeBox", 6,
                                                          30, "pt", this);
  plotterFontSizeBox_->setValue(10);
  layout->addWidget(generalSettingsDialogLine("line_5", this));

  layout->addWidget(generalSettingsDialogLabel(
      "label_13",
      tr("Click the Highlight Color button to select a color for highlighted classes in the views. The selected "
         "color is displayed in the button."),
      true, this));
  highlightColorButton_ = new QPushButton(tr("Select"), this);
  highlightColorButton_->setObjectName("highlightColorButton");
  generalSettingsDialogRow(layout, generalSettingsDialogLabel("label_17", tr("Highlight Color"), false, this),
                           highlightColorButton_);
  layout->addWidget(generalSettingsDialogLine("line_6", this));

  layout->addWidget(generalSettingsDialogLabel(
      "label_15",
      tr("Click the Background Color button to select a background color for the views. Selecting 'Gradient' "
         "displays a light to dark-gray gradient."),
      true, this));
  backgroundComboBox_ = new QComboBox(this);
  backgroundComboBox_->setObjectName("backgroundComboBox");
  backgroundComboBox_->addItems({tr("Gradient"), tr("Black"), tr("White")});
  generalSettingsDialogRow(layout, generalSettingsDialogLabel("label_18", tr("Background Color"), false, this),
                           backgroundComboBox_);
  layout->addWidget(generalSettingsDialogLine("bookmarkLine", this));

  layout->addWidget(generalSettingsDialogLabel("label_5", tr("Attributes:"), false, this));
  attributeView_ = new QTableView(this);
  attributeView_->setObjectName("attributeView");
  // A few definitions stay in view however much text is above.
  attributeView_->setMinimumHeight(120);
  layout->addWidget(attributeView_);
  layout->addWidget(generalSettingsDialogLabel(
      "bookmarkLabel", tr("Enable or disable the saving of bookmarks when Tavri Lab closes."), false, this));
  bookmarkCheckbox_ = new QCheckBox(tr("Save bookmark (DEV)"), this);
  bookmarkCheckbox_->setObjectName("bookmarkCheckbox");
  layout->addWidget(bookmarkCheckbox_);

  auto* bottom = new QHBoxLayout;
  resetButton_ = new QPushButton(tr("Reset to Defaults"), this);
  resetButton_->setObjectName("resetButton");
  bottom->addWidget(resetButton_);
  buttonBox_ = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
  buttonBox_->setObjectName("buttonBox");
  bottom->addWidget(buttonBox_);
  layout->addLayout(bottom);
  connect(buttonBox_, &QDialogButtonBox::accepted, this, &GeneralSettingsDialog::accept);
  connect(buttonBox_, &QDialogButtonBox::rejected, this, &GeneralSettingsDialog::reject);

  QMetaObject::connectSlotsByName(this);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  // The texts that do not wrap need their whole width, which the fixed minimum does not know:
  // never cut them off. With larger fonts the wrapped texts need more than the initial height.
  setMinimumWidth(std::max(minimumWidth(), layout->minimumSize().width()));
  const int wide = std::max(width(), minimumWidth());
  resize(wide, std::max(height(), layout->totalHeightForWidth(wide)));
}

void GeneralSettingsDialog::loadValues() {
  topQuantileDoubleSpinBox_->setValue(settings_->getValue(GeneralSettings::TopQuantile).toDouble());
  lowQuantileDoubleSpinBox_->setValue(settings_->getValue(GeneralSettings::LowQuantile).toDouble());
  // Exactly the stored text, else none.
  backgroundComboBox_->setCurrentIndex(
      backgroundComboBox_->findText(settings_->getValue(GeneralSettings::Background).toString(), Qt::MatchExactly |
                                                                                                   Qt::MatchCaseSensitive));
  turnRateSpinBox_->setValue(settings_->getValue(GeneralSettings::TurnRate).toInt());
  regionLineWidthSpinBox_->setValue(settings_->getValue(GeneralSettings::RegionLineWidth).toDouble());
  svLinearInterpolationCheckBox_->setChecked(settings_->getValue(GeneralSettings::LinearInterpolation).toBool());
  bookmarkCheckbox_->setChecked(settings_->getValue(GeneralSettings::SaveBookmark).toBool());
  highlightColor_ = settings_->getValue(GeneralSettings::HighlightColor).value<QColor>();
  setButtonColorIcon(highlightColor_, highlightColorButton_);
  plotterLineWidthBox_->setValue(settings_->getValue(GeneralSettings::PlotterLineWidth).toInt());
  plotterFontSizeBox_->setValue(settings_->getValue(GeneralSettings::PlotterFontSize).toInt());

  GlobalAttributeListModel* previous = attributeModel_;
  attributeModel_ = new GlobalAttributeListModel(GlobalAttributeSettings().read(), this);
  attributeView_->setModel(attributeModel_);
  delete previous;
  for (int row = 0; row < attributeModel_->rowCount(); ++row) {
    attributeView_->openPersistentEditor(attributeModel_->index(row, 1));
    attributeView_->openPersistentEditor(attributeModel_->index(row, 2));
  }
}

void GeneralSettingsDialog::saveValues() {
  settings_->setValue(GeneralSettings::TopQuantile, topQuantileDoubleSpinBox_->value());
  settings_->setValue(GeneralSettings::LowQuantile, lowQuantileDoubleSpinBox_->value());
  settings_->setValue(GeneralSettings::Background, backgroundComboBox_->currentText());
  settings_->setValue(GeneralSettings::RegionLineWidth, regionLineWidthSpinBox_->value());
  settings_->setValue(GeneralSettings::TurnRate, turnRateSpinBox_->value());
  settings_->setValue(GeneralSettings::HighlightColor, highlightColor_);
  settings_->setValue(GeneralSettings::LinearInterpolation, svLinearInterpolationCheckBox_->isChecked());
  settings_->setValue(GeneralSettings::SaveBookmark, bookmarkCheckbox_->isChecked());
  settings_->setValue(GeneralSettings::PlotterLineWidth, plotterLineWidthBox_->value());
  settings_->setValue(GeneralSettings::PlotterFontSize, plotterFontSizeBox_->value());
  GlobalAttributeSettings().write(attributeModel_->getAttributes());
}

void GeneralSettingsDialog::accept() {
  saveValues();
  QDialog::accept();
}

void GeneralSettingsDialog::reject() {
  loadValues();
  QDialog::reject();
}

bool GeneralSettingsDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonRelease) return QDialog::eventFilter(watched, event);
  auto* mouse = static_cast<QMouseEvent*>(event);
  // Index rectangles are in viewport coordinates.
  QPoint position = mouse->pos();
  if (watched == attributeView_) position = attributeView_->viewport()->mapFrom(attributeView_, position);
  const QModelIndex index = attributeView_->indexAt(position);
  if (!index.isValid() || index.column() != 0) return QDialog::eventFilter(watched, event);
  const QPixmap swatch = qvariant_cast<QPixmap>(index.data(Qt::DecorationRole));
  if (swatch.isNull()) return QDialog::eventFilter(watched, event);
  const QRect swatchRect(attributeView_->visualRect(index).topLeft() + QPoint(3, 9), swatch.size());
  if (!swatchRect.contains(position)) return QDialog::eventFilter(watched, event);
  QColorDialog dialog(index.data(Qt::UserRole).value<GlobalAttribute>().color, this);
  if (prompts().exec(dialog) == QDialog::Accepted && dialog.selectedColor().isValid()) {
    attributeModel_->setData(index, dialog.selectedColor(), Qt::UserRole);
    // The model announces no change: repaint the swatch.
    attributeView_->viewport()->update();
  }
  return true;
}

void GeneralSettingsDialog::on_resetButton_clicked() {
  QMessageBox box(QMessageBox::Question, tr("Information"), tr("This will set ALL settings to their default state."),
                  QMessageBox::NoButton, this);
  QPushButton* continueButton = box.addButton(tr("Continue"), QMessageBox::AcceptRole);
  QPushButton* cancelButton = box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(continueButton);
  box.setEscapeButton(cancelButton);
  prompts().exec(box);
  if (box.clickedButton() != continueButton) return;
  settings_->resetToDefaults();
  GlobalAttributeSettings().write({});
  loadValues();
}

void GeneralSettingsDialog::on_highlightColorButton_clicked() {
  QColorDialog dialog(this);
  if (prompts().exec(dialog) == QDialog::Accepted && dialog.selectedColor().isValid()) highlightColor_ = dialog.selectedColor();
  setButtonColorIcon(highlightColor_, highlightColorButton_);
}

void GeneralSettingsDialog::on_lowQuantileDoubleSpinBox_valueChanged(double value) {
  topQuantileDoubleSpinBox_->setMinimum(value + 0.1);
}

void GeneralSettingsDialog::on_topQuantileDoubleSpinBox_valueChanged(double value) {
  lowQuantileDoubleSpinBox_->setMaximum(value - 0.1);
}

#include "Common/CentroidAndWidthWidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <boost/numeric/interval.hpp>

#include <utility>

#include "Common/DoubleLineEdit.h"
#include "ui_CentroidAndWidthWidget.h"

using tavri::ms::Quantity;
using tavri::ms::QuantityUnit;

namespace {

QString centroidAndWidthSuffix(QuantityUnit unit) {
  switch (unit) {
    case QuantityUnit::DALTON: return " Da";
    case QuantityUnit::MILLI_DALTON: return " mDa";
    case QuantityUnit::PERCENT: return " %";
    default: return " ppm";
  }
}

}  // namespace

CentroidAndWidthWidget::CentroidAndWidthWidget(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::CentroidAndWidthWidget>()) {
  ui_->setupUi(this);
  ui_->centroidBox->installEventFilter(this);
  ui_->widthBox->installEventFilter(this);
  ui_->label->installEventFilter(this);
  // The boxes' keyboard tracking is off: Return must not count as a change when the value
  // stayed, the value follows the text only when editing finishes.
  // Wide enough for what they show: the toolkit would fit the box maximum 1e11 with its
  // decimals, too wide for a row of the side panel.
  for (const auto& [box, widest] : {std::pair<QDoubleSpinBox*, const char*>(ui_->centroidBox, "00000.0000 m/z"),
                                    std::pair<QDoubleSpinBox*, const char*>(ui_->widthBox, "0000.000 mDa")}) {
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QString::fromLatin1(widest)) + 8);
  }
}

CentroidAndWidthWidget::~CentroidAndWidthWidget() = default;

QuantityUnit CentroidAndWidthWidget::widthUnit() const {
  const QString suffix = ui_->widthBox->suffix();
  if (suffix.contains("mDa")) return QuantityUnit::MILLI_DALTON;
  if (suffix.contains("%")) return QuantityUnit::PERCENT;
  if (suffix.contains("ppm")) return QuantityUnit::PPM;
  return QuantityUnit::DALTON;
}

Quantity CentroidAndWidthWidget::getWidthQuantity() const {
  return Quantity(ui_->widthBox->value(), widthUnit());
}

bool CentroidAndWidthWidget::hasValue() const {
  return ui_->centroidBox->value() != ui_->centroidBox->minimum();
}

bool CentroidAndWidthWidget::hasEditorFocus() const {
  return ui_->centroidBox->hasFocus() || ui_->widthBox->hasFocus();
}

QString CentroidAndWidthWidget::getText() const {
  return ui_->label->text();
}

tavri::ms::MzRange::Interval CentroidAndWidthWidget::getInterval() const {
  if (!hasValue()) return {0.0, 0.0};
  const double c = ui_->centroidBox->value();
  const double a = getWidthQuantity().getAbsoluteWidth(c);
  return {c - a, c + a};
}

void CentroidAndWidthWidget::setCompactMode(bool compact) {
  compactMode_ = compact;
  ui_->stackedWidget->setCurrentIndex(compact ? 1 : 0);
}

void CentroidAndWidthWidget::setWidthUnit(Quantity width) {
  ui_->widthBox->setSuffix(centroidAndWidthSuffix(width.getUnit()));
}

void CentroidAndWidthWidget::refreshLabel() {
  ui_->label->setText(ui_->centroidBox->text() + ui_->pmLabel->text() + ui_->widthBox->text());
}

void CentroidAndWidthWidget::setCentroid(double c) {
  ui_->centroidBox->setValue(c);
  refreshLabel();
}

void CentroidAndWidthWidget::setWidth(Quantity w) {
  ui_->widthBox->setValue(w.getValue());
  refreshLabel();
  setWidthUnit(w);
}

void CentroidAndWidthWidget::setMzPrecision(int precision) {
  ui_->centroidBox->setDecimals(precision);
}

void CentroidAndWidthWidget::setInterval(tavri::ms::MzRange::Interval interval) {
  const double lower = interval.lower();
  const double upper = interval.upper();
  const double c = (lower + upper) / 2;
  ui_->centroidBox->setValue(c);
  ui_->widthBox->setValue(Quantity(upper - c, QuantityUnit::DALTON).expressedAt(c, widthUnit()).getValue());
  centroidEdited_ = false;
  widthEdited_ = false;
  refreshLabel();
}

void CentroidAndWidthWidget::setMinimalIntervalWidth(Quantity w) {
  const auto interval = getInterval();
  setWidthUnit(w);
  ui_->widthBox->setMinimum(w.getValue());
  if (hasValue()) {
    setInterval(interval);
  } else {
    ui_->widthBox->setValue(w.getValue());
    refreshLabel();
  }
}

void CentroidAndWidthWidget::displaySpecial(const QString& text) {
  ui_->centroidBox->setSpecialValueText(text);
  ui_->centroidBox->setValue(ui_->centroidBox->minimum());
  ui_->label->setText(text);
}

void CentroidAndWidthWidget::displayMultiSelection() {
  displaySpecial("Multi");
}

void CentroidAndWidthWidget::displayNoData() {
  displaySpecial("No Data");
}

void CentroidAndWidthWidget::on_centroidBox_valueChanged(double) {
  centroidEdited_ = true;
  refreshLabel();
}

void CentroidAndWidthWidget::on_widthBox_valueChanged(double) {
  widthEdited_ = true;
  refreshLabel();
}

void CentroidAndWidthWidget::on_centroidBox_editingFinished() {
  if (!centroidEdited_) return;
  centroidEdited_ = false;
  setFocus();
  refreshLabel();
  Q_EMIT valueEdited();
}

void CentroidAndWidthWidget::on_widthBox_editingFinished() {
  if (!widthEdited_) return;
  widthEdited_ = false;
  setFocus();
  refreshLabel();
  Q_EMIT valueEdited();
}

void CentroidAndWidthWidget::onTimeout() {
  if (!hasEditorFocus() && compactMode_) {
    ui_->stackedWidget->setCurrentIndex(1);
  } else if (!hasValue() && ui_->centroidBox->hasFocus()) {
    ui_->centroidBox->selectAll();
  }
}

void CentroidAndWidthWidget::showEditors() {
  ui_->stackedWidget->setCurrentIndex(0);
  ui_->centroidBox->setFocus();
  ui_->centroidBox->selectAll();
}

void CentroidAndWidthWidget::mouseDoubleClickEvent(QMouseEvent*) {
  showEditors();
}

bool CentroidAndWidthWidget::eventFilter(QObject* watched, QEvent* event) {
  const bool ours = watched == ui_->centroidBox || watched == ui_->widthBox || watched == ui_->label;
  if (ours && event->type() == QEvent::MouseButtonDblClick) {
    showEditors();
    return true;
  }
  if (ours && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    // Runs after the focus has settled, so it sees where the focus went.
    QTimer::singleShot(0, this, &CentroidAndWidthWidget::onTimeout);
  }
  return QWidget::eventFilter(watched, event);
}

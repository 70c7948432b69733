#include "Common/CentroidAndWidthWidget.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <boost/numeric/interval.hpp>

#include <algorithm>
#include <utility>

#include "Common/DoubleLineEdit.h"
#include "Common/NumberFieldGuard.h"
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

// A width as typed: a number with or without one of the units, e.g. "5 ppm", "0.5Da", "2 %".
std::optional<Quantity> centroidAndWidthTyped(QString text, const QString& suffix, QuantityUnit shownUnit) {
  // The box's own suffix, where the text still ends with it.
  if (!suffix.isEmpty() && text.endsWith(suffix)) text.chop(suffix.size());
  static const QRegularExpression form(QStringLiteral(R"(^\s*([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)\s*(mDa|Da|ppm|%)?\s*$)"),
                                       QRegularExpression::CaseInsensitiveOption);
  const auto match = form.match(text);
  if (!match.hasMatch()) return std::nullopt;
  bool ok = false;
  const double value = QLocale::c().toDouble(match.captured(1), &ok);
  if (!ok) return std::nullopt;
  const QString unit = match.captured(2).toLower();
  if (unit.isEmpty()) return Quantity(value, shownUnit);
  if (unit == "mda") return Quantity(value, QuantityUnit::MILLI_DALTON);
  if (unit == "da") return Quantity(value, QuantityUnit::DALTON);
  if (unit == "ppm") return Quantity(value, QuantityUnit::PPM);
  return Quantity(value, QuantityUnit::PERCENT);
}

}  // namespace

CentroidAndWidthWidget::CentroidAndWidthWidget(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::CentroidAndWidthWidget>()) {
  ui_->setupUi(this);
  // Guarded first: this widget's own filter, installed after, sees a typed unit before the
  // guard judges the text.
  centroidGuard_ = NumberFieldGuard::guard(ui_->centroidBox);
  widthGuard_ = NumberFieldGuard::guard(ui_->widthBox);
  widthGuard_->setAlsoAccepts([this](const QString& text) { return typedWidth(text).has_value(); });
  describeWidth();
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

std::optional<Quantity> CentroidAndWidthWidget::typedWidth(const QString& text) const {
  auto typed = centroidAndWidthTyped(text, ui_->widthBox->suffix(), widthUnit());
  if (!typed) return std::nullopt;
  const double c = hasValue() ? ui_->centroidBox->value() : 0.0;
  const double minimal = typed->getUnit() == minimalWidth_.getUnit()
                             ? minimalWidth_.getValue()
                             : minimalWidth_.expressedAt(c, typed->getUnit()).getValue();
  if (typed->getValue() < minimal || typed->getValue() > ui_->widthBox->maximum()) return std::nullopt;
  return typed;
}

bool CentroidAndWidthWidget::takeTypedWidthUnit() {
  QString text = ui_->widthBox->findChild<QLineEdit*>()->displayText();
  const auto typed = typedWidth(text);
  int pos = 0;
  // A plain number in the unit shown is the box's own business.
  if (!typed || (typed->getUnit() == widthUnit() && ui_->widthBox->validate(text, pos) == QValidator::Acceptable)) {
    return false;
  }
  const double c = hasValue() ? ui_->centroidBox->value() : 0.0;
  ui_->widthBox->setSuffix(centroidAndWidthSuffix(typed->getUnit()));
  ui_->widthBox->setMinimum(minimalWidth_.expressedAt(c, typed->getUnit()).getValue());
  ui_->widthBox->setValue(typed->getValue());
  describeWidth();
  // The same number in another unit is another width, though the box's value stayed.
  widthEdited_ = true;
  refreshLabel();
  return true;
}

void CentroidAndWidthWidget::describeWidth() {
  widthGuard_->setDescription(tr("Enter a width of at least %1 with its unit, such as 0.5 Da, 50 mDa, 5 ppm or "
                                 "0.01 %; a number alone is taken in the unit shown.")
                                  .arg(QString::number(ui_->widthBox->minimum(), 'f', ui_->widthBox->decimals()) +
                                       ui_->widthBox->suffix()));
}

void CentroidAndWidthWidget::setMassAxis(const std::vector<double>& axis) {
  if (axis.empty()) return;
  const auto [lowest, highest] = std::minmax_element(axis.begin(), axis.end());
  const double lower = *lowest;
  const double upper = *highest;
  ui_->centroidBox->setAcceptedRange(lower, upper);
  const int decimals = ui_->centroidBox->decimals();
  centroidGuard_->setDescription(tr("Enter an m/z from %1 to %2, the mass range of the data.")
                                     .arg(QString::number(lower, 'f', decimals), QString::number(upper, 'f', decimals)));
}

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
  minimalWidth_ = w;
  setWidthUnit(w);
  ui_->widthBox->setMinimum(w.getValue());
  if (hasValue()) {
    setInterval(interval);
  } else {
    ui_->widthBox->setValue(w.getValue());
    refreshLabel();
  }
  describeWidth();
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
  if (watched == ui_->widthBox) {
    const bool finishing = event->type() == QEvent::FocusOut ||
                           (event->type() == QEvent::KeyPress &&
                            (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                             static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter));
    if (finishing) takeTypedWidthUnit();
  }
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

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

bool centroidAndWidthRelative(QuantityUnit unit) {
  return unit == QuantityUnit::PPM || unit == QuantityUnit::PERCENT;
}

// The smallest width as the width box holds it: 3 decimals, rounded up, so that the width
// named is one the box takes ("0.001 Da", not "0.000 Da" for 0.000075 Da).
double centroidAndWidthRoundedUp(double value) {
  const double rounded = QString::number(value, 'f', 3).toDouble();
  return rounded < value * (1.0 - 1e-12) ? rounded + 0.001 : rounded;
}

// The unit typed at the end of a width, right or wrong in its number ("0,5 Da"); none for a
// number alone or one followed by the box's suffix.
std::optional<QuantityUnit> centroidAndWidthUnitTyped(QString text, const QString& suffix) {
  if (!suffix.isEmpty() && text.endsWith(suffix)) return std::nullopt;
  static const QRegularExpression unit(QStringLiteral(R"((?:^|[\d\s.,])(mDa|Da|ppm|%)\s*$)"),
                                       QRegularExpression::CaseInsensitiveOption);
  const QString typed = unit.match(text).captured(1).toLower();
  if (typed == "mda") return QuantityUnit::MILLI_DALTON;
  if (typed == "da") return QuantityUnit::DALTON;
  if (typed == "ppm") return QuantityUnit::PPM;
  if (typed == "%") return QuantityUnit::PERCENT;
  return std::nullopt;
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
  // The smallest width is named in the unit being typed.
  connect(ui_->widthBox->findChild<QLineEdit*>(), &QLineEdit::textChanged, this, [this] { describeWidth(); });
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

Quantity CentroidAndWidthWidget::narrowedToHoldABin(const Quantity& width, const std::vector<double>& axis) {
  // A bin belongs to [c - a, c + a] when it lies at most a from c. Between neighbours x < y, the
  // farthest c lies from both is their middle, (y - x) / 2 away: a in Da must reach that; a in
  // ppm or % is a times c times 1e-6 or 1e-2 Da, which at the middle c = (x + y) / 2 gives
  // a = (y - x) / (x + y) times 1e6 or 1e2.
  const QuantityUnit unit = width.getUnit();
  double needed = 0.0;
  for (std::size_t i = 1; i < axis.size(); ++i) {
    const double step = axis[i] - axis[i - 1];
    double half = step / 2;
    if (unit == QuantityUnit::MILLI_DALTON) half = step * 500;
    if (unit == QuantityUnit::PPM) half = step / (axis[i] + axis[i - 1]) * 1e6;
    if (unit == QuantityUnit::PERCENT) half = step / (axis[i] + axis[i - 1]) * 1e2;
    needed = std::max(needed, half);
  }
  if (axis.size() < 2 || !(needed < width.getValue())) return width;
  return Quantity(needed, unit);
}

std::optional<Quantity> CentroidAndWidthWidget::minimalWidthIn(QuantityUnit unit) const {
  // Da and mDa, or ppm and %, convert at any m/z; between the two kinds only at the centroid.
  const bool sameKind = centroidAndWidthRelative(unit) == centroidAndWidthRelative(minimalWidth_.getUnit());
  if (!hasValue() && !sameKind) return std::nullopt;
  return minimalWidth_.expressedAt(hasValue() ? ui_->centroidBox->value() : 1.0, unit);
}

void CentroidAndWidthWidget::updateWidthMinimum() {
  // A width below the new minimum is raised to it: the field shows the width the interval has.
  const auto minimal = minimalWidthIn(widthUnit());
  ui_->widthBox->setMinimum(minimal ? centroidAndWidthRoundedUp(minimal->getValue()) : 0.0);
  describeWidth();
}

std::optional<Quantity> CentroidAndWidthWidget::typedWidth(const QString& text) const {
  auto typed = centroidAndWidthTyped(text, ui_->widthBox->suffix(), widthUnit());
  if (!typed) return std::nullopt;
  // Compared with the smallest width as it is named; without a centroid a width of the other
  // kind is taken, and raised to the smallest once the centroid comes.
  const auto minimal = minimalWidthIn(typed->getUnit());
  const double lowest = minimal ? centroidAndWidthRoundedUp(minimal->getValue()) : 0.0;
  if (typed->getValue() < lowest || typed->getValue() > ui_->widthBox->maximum()) return std::nullopt;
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
  ui_->widthBox->setSuffix(centroidAndWidthSuffix(typed->getUnit()));
  updateWidthMinimum();
  ui_->widthBox->setValue(typed->getValue());
  // The same number in another unit is another width, though the box's value stayed.
  widthEdited_ = true;
  refreshLabel();
  return true;
}

void CentroidAndWidthWidget::describeWidth() {
  // The form's values are set before the guards exist.
  if (widthGuard_ == nullptr) return;
  const QuantityUnit shown = widthUnit();
  const QuantityUnit typed =
      centroidAndWidthUnitTyped(ui_->widthBox->findChild<QLineEdit*>()->displayText(), ui_->widthBox->suffix())
          .value_or(shown);
  // Without a centroid a smallest width of the other kind has no size in the unit typed: it is
  // named in its own.
  const Quantity minimal = minimalWidthIn(typed).value_or(minimalWidth_);
  widthGuard_->setDescription(tr("Enter a width of at least %1 with its unit (Da, mDa, ppm or %); a number alone is "
                                 "taken in %2.")
                                  .arg(QString::number(centroidAndWidthRoundedUp(minimal.getValue()), 'f', 3) +
                                           centroidAndWidthSuffix(minimal.getUnit()),
                                       centroidAndWidthSuffix(shown).trimmed()));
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
  updateWidthMinimum();
}

void CentroidAndWidthWidget::refreshLabel() {
  ui_->label->setText(ui_->centroidBox->text() + ui_->pmLabel->text() + ui_->widthBox->text());
}

void CentroidAndWidthWidget::setCentroid(double c) {
  ui_->centroidBox->setValue(c);
  refreshLabel();
}

void CentroidAndWidthWidget::setWidth(Quantity w) {
  // The unit first: the value is held to the smallest width in its own unit.
  setWidthUnit(w);
  ui_->widthBox->setValue(w.getValue());
  refreshLabel();
}

void CentroidAndWidthWidget::setMzPrecision(int precision) {
  ui_->centroidBox->setDecimals(precision);
}

void CentroidAndWidthWidget::setInterval(tavri::ms::MzRange::Interval interval) {
  const double lower = interval.lower();
  const double upper = interval.upper();
  const double c = (lower + upper) / 2;
  ui_->centroidBox->setValue(c);
  // No interval ([0, 0], an empty selection) has no width: the width typed stays.
  if (lower != 0.0 || upper != 0.0) {
    ui_->widthBox->setValue(Quantity(upper - c, QuantityUnit::DALTON).expressedAt(c, widthUnit()).getValue());
  }
  centroidEdited_ = false;
  widthEdited_ = false;
  refreshLabel();
}

void CentroidAndWidthWidget::setMinimalIntervalWidth(Quantity w) {
  const auto interval = getInterval();
  minimalWidth_ = w;
  setWidthUnit(w);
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
  // A smallest width in another kind of unit than the one shown is another number at each m/z.
  updateWidthMinimum();
  refreshLabel();
}

void CentroidAndWidthWidget::on_widthBox_valueChanged(double) {
  widthEdited_ = true;
  refreshLabel();
}

void CentroidAndWidthWidget::on_centroidBox_editingFinished() {
  if (!centroidEdited_) return;
  centroidEdited_ = false;
  leaveBoxAfterReturn(*ui_->centroidBox);
  refreshLabel();
  Q_EMIT valueEdited();
}

void CentroidAndWidthWidget::on_widthBox_editingFinished() {
  if (!widthEdited_) return;
  widthEdited_ = false;
  leaveBoxAfterReturn(*ui_->widthBox);
  refreshLabel();
  Q_EMIT valueEdited();
}

void CentroidAndWidthWidget::leaveBoxAfterReturn(const QWidget& box) {
  // Return leaves the box for the widget; an edit that ended because the user clicked or tabbed
  // elsewhere leaves the focus there: taken back, the click into the other box and the keys typed
  // after it would reach nothing.
  if (box.hasFocus()) setFocus();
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

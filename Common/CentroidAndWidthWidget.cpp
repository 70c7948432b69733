#include "Common/CentroidAndWidthWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTimer>
#include <boost/numeric/interval.hpp>

#include <utility>

#include "Common/DoubleLineEdit.h"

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

DoubleLineEdit* centroidAndWidthBox(const QString& name) {
  auto* box = new DoubleLineEdit;
  box->setObjectName(name);
  box->setStyleSheet("border: 1px solid gray");
  box->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
  box->setFrame(false);
  // Return must not count as a change when the value stayed: the value follows the text only
  // when editing finishes.
  box->setKeyboardTracking(false);
  return box;
}

}  // namespace

CentroidAndWidthWidget::CentroidAndWidthWidget(QWidget* parent) : QWidget(parent) {
  setWindowTitle("Form");
  resize(373, 20);
  setFocusPolicy(Qt::NoFocus);
  auto* layout = new QHBoxLayout(this);
  layout->setObjectName("horizontalLayout");
  layout->setSpacing(5);
  layout->setContentsMargins(0, 0, 1, 0);
  stackedWidget_ = new QStackedWidget;
  stackedWidget_->setObjectName("stackedWidget");
  layout->addWidget(stackedWidget_);

  auto* editPage = new QWidget;
  editPage->setObjectName("editPage");
  auto* editLayout = new QHBoxLayout(editPage);
  editLayout->setObjectName("horizontalLayout_2");
  editLayout->setSpacing(0);
  editLayout->setContentsMargins(0, 0, 1, 0);
  centroidBox_ = centroidAndWidthBox("centroidBox");
  centroidBox_->setWrapping(false);
  pmLabel_ = new QLabel(" ± ");
  pmLabel_->setObjectName("pmLabel");
  widthBox_ = centroidAndWidthBox("widthBox");
  editLayout->addWidget(centroidBox_);
  editLayout->addWidget(pmLabel_);
  editLayout->addWidget(widthBox_);
  stackedWidget_->addWidget(editPage);

  auto* labelPage = new QWidget;
  labelPage->setObjectName("labelPage");
  auto* labelLayout = new QHBoxLayout(labelPage);
  labelLayout->setObjectName("horizontalLayout_3");
  labelLayout->setSpacing(0);
  labelLayout->setContentsMargins(0, 0, 0, 0);
  label_ = new QLabel("None");
  label_->setObjectName("label");
  QFont font;
  font.setKerning(false);
  label_->setFont(font);
  label_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                  Qt::LinksAccessibleByMouse);
  labelLayout->addWidget(label_);
  stackedWidget_->addWidget(labelPage);

  centroidBox_->installEventFilter(this);
  widthBox_->installEventFilter(this);
  label_->installEventFilter(this);
  stackedWidget_->setCurrentIndex(0);

  centroidBox_->setMinimum(0);
  centroidBox_->setDecimals(3);
  centroidBox_->setSuffix(" m/z");
  centroidBox_->setSpecialValueText("None");
  widthBox_->setMinimum(0);
  widthBox_->setDecimals(3);
  widthBox_->setSpecialValueText(QString());
  // Wide enough for what they show: the toolkit would fit the box maximum 1e11 with its
  // decimals, too wide for a row of the side panel.
  for (const auto& [box, widest] : {std::pair<QDoubleSpinBox*, const char*>(centroidBox_, "00000.0000 m/z"),
                                    std::pair<QDoubleSpinBox*, const char*>(widthBox_, "0000.000 mDa")}) {
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QString::fromLatin1(widest)) + 8);
  }

  connect(centroidBox_, &QAbstractSpinBox::editingFinished, this,
          &CentroidAndWidthWidget::on_centroidBox_editingFinished);
  connect(centroidBox_, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
          &CentroidAndWidthWidget::on_centroidBox_valueChanged);
  connect(widthBox_, &QAbstractSpinBox::editingFinished, this, &CentroidAndWidthWidget::on_widthBox_editingFinished);
  connect(widthBox_, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
          &CentroidAndWidthWidget::on_widthBox_valueChanged);
}

QuantityUnit CentroidAndWidthWidget::widthUnit() const {
  const QString suffix = widthBox_->suffix();
  if (suffix.contains("mDa")) return QuantityUnit::MILLI_DALTON;
  if (suffix.contains("%")) return QuantityUnit::PERCENT;
  if (suffix.contains("ppm")) return QuantityUnit::PPM;
  return QuantityUnit::DALTON;
}

Quantity CentroidAndWidthWidget::getWidthQuantity() const {
  return Quantity(widthBox_->value(), widthUnit());
}

bool CentroidAndWidthWidget::hasValue() const {
  return centroidBox_->value() != centroidBox_->minimum();
}

bool CentroidAndWidthWidget::hasEditorFocus() const {
  return centroidBox_->hasFocus() || widthBox_->hasFocus();
}

QString CentroidAndWidthWidget::getText() const {
  return label_->text();
}

tavri::ms::MzRange::Interval CentroidAndWidthWidget::getInterval() const {
  if (!hasValue()) return {0.0, 0.0};
  const double c = centroidBox_->value();
  const double a = getWidthQuantity().getAbsoluteWidth(c);
  return {c - a, c + a};
}

void CentroidAndWidthWidget::setCompactMode(bool compact) {
  compactMode_ = compact;
  stackedWidget_->setCurrentIndex(compact ? 1 : 0);
}

void CentroidAndWidthWidget::setWidthUnit(Quantity width) {
  widthBox_->setSuffix(centroidAndWidthSuffix(width.getUnit()));
}

void CentroidAndWidthWidget::refreshLabel() {
  label_->setText(centroidBox_->text() + pmLabel_->text() + widthBox_->text());
}

void CentroidAndWidthWidget::setCentroid(double c) {
  centroidBox_->setValue(c);
  refreshLabel();
}

void CentroidAndWidthWidget::setWidth(Quantity w) {
  widthBox_->setValue(w.getValue());
  refreshLabel();
  setWidthUnit(w);
}

void CentroidAndWidthWidget::setMzPrecision(int precision) {
  centroidBox_->setDecimals(precision);
}

void CentroidAndWidthWidget::setInterval(tavri::ms::MzRange::Interval interval) {
  const double lower = interval.lower();
  const double upper = interval.upper();
  const double c = (lower + upper) / 2;
  centroidBox_->setValue(c);
  widthBox_->setValue(Quantity(upper - c, QuantityUnit::DALTON).expressedAt(c, widthUnit()).getValue());
  centroidEdited_ = false;
  widthEdited_ = false;
  refreshLabel();
}

void CentroidAndWidthWidget::setMinimalIntervalWidth(Quantity w) {
  const auto interval = getInterval();
  setWidthUnit(w);
  widthBox_->setMinimum(w.getValue());
  if (hasValue()) {
    setInterval(interval);
  } else {
    widthBox_->setValue(w.getValue());
    refreshLabel();
  }
}

void CentroidAndWidthWidget::displaySpecial(const QString& text) {
  centroidBox_->setSpecialValueText(text);
  centroidBox_->setValue(centroidBox_->minimum());
  label_->setText(text);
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
    stackedWidget_->setCurrentIndex(1);
  } else if (!hasValue() && centroidBox_->hasFocus()) {
    centroidBox_->selectAll();
  }
}

void CentroidAndWidthWidget::showEditors() {
  stackedWidget_->setCurrentIndex(0);
  centroidBox_->setFocus();
  centroidBox_->selectAll();
}

void CentroidAndWidthWidget::mouseDoubleClickEvent(QMouseEvent*) {
  showEditors();
}

bool CentroidAndWidthWidget::eventFilter(QObject* watched, QEvent* event) {
  const bool ours = watched == centroidBox_ || watched == widthBox_ || watched == label_;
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

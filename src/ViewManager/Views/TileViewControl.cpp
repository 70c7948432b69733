#include "src/ViewManager/Views/TileViewControl.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

#include "Common/IconTheme.h"

namespace {

QLabel* tileViewControlLabel(const QString& name, const QString& text) {
  auto* label = new QLabel(text);
  label->setObjectName(name);
  label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
  return label;
}

QSpinBox* tileViewControlBox(const QString& name, int maximum, int value) {
  auto* box = new QSpinBox;
  box->setObjectName(name);
  box->setMinimum(1);
  box->setMaximum(maximum);
  box->setValue(value);
  return box;
}

}  // namespace

TileViewControl::TileViewControl(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TileViewControl"));
  setWindowTitle(tr("Form"));
  resize(304, 27);
  auto* layout = new QHBoxLayout(this);
  layout->setObjectName(QStringLiteral("horizontalLayout"));
  layout->setContentsMargins(0, 0, 0, 0);

  columnSpinBox_ = tileViewControlBox(QStringLiteral("columnSpinBox"), 99, 2);
  rowSpinBox_ = tileViewControlBox(QStringLiteral("rowSpinBox"), 99, 2);
  pageSpinBox_ = tileViewControlBox(QStringLiteral("pageSpinBox"), 1, 1);
  pageSpinBox_->setSuffix(QStringLiteral("/1"));
  fitToScreenButton_ = new QToolButton;
  fitToScreenButton_->setObjectName(QStringLiteral("fitToScreenButton"));
  fitToScreenButton_->setIcon(IconTheme::icon(QStringLiteral(":/SpatialView/TileView")));
  fitToScreenButton_->setToolTip(tr("Fit all images on one page"));
  fitToScreenButton_->setText(QString());

  layout->addWidget(tileViewControlLabel(QStringLiteral("label"), tr("#Columns:")));
  layout->addWidget(columnSpinBox_);
  layout->addWidget(tileViewControlLabel(QStringLiteral("label_2"), tr("#Rows:")));
  layout->addWidget(rowSpinBox_);
  layout->addWidget(tileViewControlLabel(QStringLiteral("label_3"), tr("Page:")));
  layout->addWidget(pageSpinBox_);
  layout->addWidget(fitToScreenButton_);

  QMetaObject::connectSlotsByName(this);
  connect(fitToScreenButton_, &QToolButton::clicked, this, &TileViewControl::fitToScreen);
}

void TileViewControl::setMaxPages(size_t mp) {
  // A page beyond the new count is clamped by the box and comes back as a page edit.
  pageSpinBox_->setMaximum(static_cast<int>(mp));
  pageSpinBox_->setSuffix(QStringLiteral("/") + QString::number(mp));
}

void TileViewControl::setValues(size_t colCount, size_t rowCount, size_t page) {
  const QSignalBlocker blocker(this);
  columnSpinBox_->setValue(static_cast<int>(colCount));
  rowSpinBox_->setValue(static_cast<int>(rowCount));
  pageSpinBox_->setValue(static_cast<int>(page));
}

void TileViewControl::on_columnSpinBox_valueChanged(int value) {
  Q_EMIT columnChanged(value);
}

void TileViewControl::on_rowSpinBox_valueChanged(int value) {
  Q_EMIT rowChanged(value);
}

void TileViewControl::on_pageSpinBox_valueChanged(int value) {
  Q_EMIT pageChanged(value);
}

/*
 * Turns a cell's number into text, using the precision and format character stored under the
 * cell's own roles.
 */
#include "ReportTable/MzReportTable/PreciseItemDelegate.h"

#include "ReportTable/MzReportTable/MzReportTableRole.h"

MzReportTable::PreciseItemDelegate::PreciseItemDelegate(int precision, QObject* parent)
    : QStyledItemDelegate(parent), precision_(precision) {}

QString MzReportTable::PreciseItemDelegate::displayText(const QVariant& value, const QLocale& locale) const {
  if (value.type() == QVariant::Double) return QString::number(value.toDouble(), format_ ? format_ : 'f', precision_);
  return QStyledItemDelegate::displayText(value, locale);
}

void MzReportTable::PreciseItemDelegate::takeFormatOf(const QModelIndex& index) const {
  // A cell that answers neither role yields 0 for both, so 2.7 would be shown as "3".
  precision_ = index.data(PrecisionRole).toInt();
  const int code = index.data(FormatRole).toInt();
  format_ = code < 256 ? static_cast<char>(code) : 0;
}

void MzReportTable::PreciseItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const {
  // displayText receives no index, so the cell's format must be loaded before the base class
  // paints and asks for the text.
  takeFormatOf(index);
  QStyledItemDelegate::paint(painter, option, index);
}

#pragma once

#include <QStyledItemDelegate>

#include "ReportTable/MzReportTable/MzReportTable.h"

/// Shows every double with the precision and format character of its cell, always with "."
/// as the decimal separator; other values as the styled delegate shows them.
class MzReportTable::PreciseItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  PreciseItemDelegate(int precision, QObject* parent = nullptr);

  void setPrecision(int precision) { precision_ = precision; }
  /// 0 shows numbers as "f".
  void setFormat(char format) { format_ = format; }
  QString displayText(const QVariant& value, const QLocale& locale) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  /// Takes the cell's precision and format roles.
  void takeFormatOf(const QModelIndex& index) const;

 private:
  // Rewritten for every painted or copied cell.
  mutable int precision_;
  mutable char format_ = 0;
};

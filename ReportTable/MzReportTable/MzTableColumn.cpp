/*
 * Keeps a column's labels and number format, and answers the two format roles for subclasses.
 */
#include "ReportTable/MzReportTable/MzTableColumn.h"

#include <utility>

#include "ReportTable/MzReportTable/MzReportTableRole.h"

MzTableColumn::MzTableColumn(QString header, QString objectName, int precision, char format)
    : header_(std::move(header)), objectName_(std::move(objectName)), precision_(precision), format_(format) {}

MzTableColumn::~MzTableColumn() = default;

QVariant MzTableColumn::formatData(int role) const {
  if (role == PrecisionRole) return QVariant(precision_);
  // Going through unsigned char keeps the code within 0 to 255 even where char is signed.
  if (role == FormatRole) return QVariant(static_cast<int>(static_cast<unsigned char>(format_)));
  return {};
}

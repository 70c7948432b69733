/*
 * Passes the parent to QObject, which deletes the column with that parent.
 */
#include "ReportTable/RegionReportTable/RegionTableColumn.h"

RegionTableColumn::RegionTableColumn(QObject* parent) : QObject(parent) {}

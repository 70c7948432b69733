/*
 * Keeps the column settings beside the check box; the format character is widened to int for
 * storage.
 */
#include "ReportTable/MzReportTable/ContentTypeCheckBox.h"

ContentTypeCheckBox::ContentTypeCheckBox(int contentType, const QString& text, char format, int precision,
                                         QWidget* parent)
    : QCheckBox(text, parent), contentType_(contentType), format_(format), precision_(precision) {}

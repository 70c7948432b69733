#include "Common/PageRangeEdit.h"

#include <QStringList>

#include <algorithm>

#include "Common/PageValidator.h"

PageRangeEdit::PageRangeEdit(QWidget* parent) : QLineEdit(parent) {
  setValidator(new PageValidator(this));
  setPlaceholderText("Enter Range");
}

std::vector<std::uint64_t> PageRangeEdit::getPages(std::uint64_t itemCount) const {
  std::vector<std::uint64_t> pages;
  QString input = text();
  int position = 0;
  if (validator()->validate(input, position) != QValidator::Acceptable) return pages;
  for (const QString& part : input.split(',')) {
    const QStringList pieces = part.split('-');
    bool firstOk = false;
    const uint a = pieces[0].trimmed().toUInt(&firstOk, 10);
    // A number with blanks inside reads as nothing rather than as some other page.
    if (!firstOk || a == 0) continue;
    if (pieces.size() == 1) {
      if (a - 1 < itemCount) pages.push_back(a - 1);
    } else if (pieces.size() == 2) {
      bool lastOk = false;
      const uint b = pieces[1].trimmed().toUInt(&lastOk, 10);
      if (!lastOk) continue;
      // Stops at the caller's count: "1-4294967295" must not build billions of indices.
      const std::uint64_t end = std::min<std::uint64_t>(b, itemCount);
      for (std::uint64_t page = a - 1; page < end; ++page) pages.push_back(page);
    }
  }
  return pages;
}

#pragma once

#include <QLineEdit>

#include <cstdint>
#include <vector>

/// A line edit for page lists such as "1, 3, 4-7, 9" (1-based in the text).
class PageRangeEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit PageRangeEdit(QWidget* parent = nullptr);

  /// The 0-based indices the text names, in its order with duplicates, only those below
  /// itemCount; empty unless the text is acceptable.
  std::vector<std::uint64_t> getPages(std::uint64_t itemCount) const;
};

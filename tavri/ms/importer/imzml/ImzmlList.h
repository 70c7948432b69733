#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tavri/ms/importer/imzml/ImzmlItem.h"
#include "tavri/ms/importer/imzml/ImzmlValues.h"

namespace tavri::ms::importer::imzml {

/// A list element: its "count" attribute (0 when absent) and the records of those children
/// that are T's element (T::kElement); other children are ignored. The context (the document's
/// parameter groups, for records that resolve references) is handed to every item.
template <typename T>
class ImzmlList : public ImzmlItem {
public:
  template <typename... Context>
  ImzmlList(const std::string& listName, const ImzmlTag& tag, const Context&... context)
      : ImzmlItem(listName, tag), count_(readCount(tag.attribute("count"))) {
    for (const auto& child : tag.children()) {
      if (child.name() == T::kElement) {
        items_.emplace_back(child, context...);
      }
    }
  }

  std::int64_t count() const { return count_; }
  const std::vector<T>& items() const { return items_; }
  std::vector<T>& items() { return items_; }

private:
  std::int64_t count_;
  std::vector<T> items_;
};

}  // namespace tavri::ms::importer::imzml

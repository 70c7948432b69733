#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tavri/ms/importer/imzml/ImzmlItem.h"
#include "tavri/ms/importer/imzml/ImzmlValues.h"
#include "tavri/ms/importer/imzml/InvalidImzmlException.h"

namespace tavri::ms::importer::imzml {

/// How a refusal inside a list names the item: nothing for most items; a spectrum is named by
/// its index and id (an overload beside the record).
template <typename T>
std::string describeImzmlListItem(const T*, std::size_t, const ImzmlTag&) {
  return {};
}

/// A list element: its "count" attribute (0 when absent) and the records of those children
/// that are T's element (T::kElement); other children are ignored. The context (the document's
/// parameter groups, for records that resolve references) is handed to every item.
template <typename T>
class ImzmlList : public ImzmlItem {
public:
  template <typename... Context>
  ImzmlList(const std::string& listName, const ImzmlTag& tag, const Context&... context)
      : ImzmlItem(listName, tag), count_(readCount(tag.attribute("count"), "attribute \"count\" of ", listName)) {
    for (const auto& child : tag.children()) {
      if (child.name() != T::kElement) continue;
      try {
        items_.emplace_back(child, context...);
      } catch (const InvalidImzmlException& refused) {
        // An item that has a name of its own in the document (a spectrum) says which it is.
        const std::string item = describeImzmlListItem(static_cast<const T*>(nullptr), items_.size(), child);
        if (item.empty()) throw;
        throw InvalidImzmlException(item + ": " + refused.what());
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

#pragma once

#include <cstdint>
#include <memory>
#include <set>

class QWidget;
class StorageDictionary;

namespace tavri::ms {
class IStorage;
class StorageObject;
}  // namespace tavri::ms

/// The project's tag dictionary for a window. A stored dictionary that cannot be read is
/// reported in a message box (once per project file and stored text) and replaced by an empty
/// dictionary bound to no project, so that saving it never writes over the stored text.
/// Null for a null storage.
std::shared_ptr<StorageDictionary> loadStorageDictionary(const std::shared_ptr<tavri::ms::IStorage>& storage,
                                                         QWidget* parent);

/// The object's tag ids; none when its "Tags" value cannot be read.
std::set<std::int32_t> getTagsOrNone(const StorageDictionary& dictionary, const tavri::ms::StorageObject& object);

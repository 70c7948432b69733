#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Common/tasks/findInStorage.h"  // the look-up of findIn

namespace tavri::ms {
class IStorage;
class StorageObject;
}  // namespace tavri::ms

/// A stored object the user chose in a dialog, with the name it had then. A task is built from
/// its dialog's choices on a background thread, after the user may have deleted one of them:
/// the name is what the refusal then tells.
class ChosenObject {
public:
  /// No choice.
  ChosenObject() = default;
  /// The object with its name as stored; `shownName` when the name can no longer be read (the
  /// object is gone from the project), else the object's id. Read on the GUI thread.
  explicit ChosenObject(std::shared_ptr<tavri::ms::StorageObject> object, const std::string& shownName = {});

  /// Each object as the constructor takes it.
  template <typename Object>
  static std::vector<ChosenObject> of(const std::vector<std::shared_ptr<Object>>& objects) {
    std::vector<ChosenObject> chosen;
    chosen.reserve(objects.size());
    for (const auto& object : objects) chosen.emplace_back(object);
    return chosen;
  }

  bool isNull() const { return !object_; }
  const std::shared_ptr<tavri::ms::StorageObject>& getObject() const { return object_; }
  const std::string& getName() const { return name_; }
  const std::string& getId() const { return id_; }

  /// The storage's object of the chosen one's id, typed; none when nothing was chosen. Throws
  /// std::runtime_error "The chosen object <name> is no longer part of the project" when the
  /// storage lacks it (it was deleted before the storage's snapshot was taken).
  template <typename Object>
  std::shared_ptr<Object> findIn(const std::shared_ptr<tavri::ms::IStorage>& storage) const {
    if (!object_) return nullptr;
    auto found = std::dynamic_pointer_cast<Object>(findInStorage(storage, object_));
    if (!found) refuse();
    return found;
  }

  /// Every chosen object as findIn finds it, in order; a null choice stays null.
  template <typename Object>
  static std::vector<std::shared_ptr<Object>> findAllIn(const std::vector<ChosenObject>& chosen,
                                                        const std::shared_ptr<tavri::ms::IStorage>& storage) {
    std::vector<std::shared_ptr<Object>> found;
    found.reserve(chosen.size());
    for (const auto& object : chosen) found.push_back(object.findIn<Object>(storage));
    return found;
  }

private:
  [[noreturn]] void refuse() const;

  std::shared_ptr<tavri::ms::StorageObject> object_;
  std::string id_;
  std::string name_;
};

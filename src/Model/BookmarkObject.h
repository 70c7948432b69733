#pragma once

#include <QString>

#include <memory>
#include <string>

namespace tavri::ms {
class MetaInformation;
class StorageObject;
}  // namespace tavri::ms

class TavriLabModel;

/// The object of the open project whose id the current bookmark group holds under "ID"; none
/// for an empty id or without a project.
std::shared_ptr<tavri::ms::StorageObject> findBookmarkObject(const TavriLabModel* model,
                                                             const tavri::ms::MetaInformation& state);
/// A warning box without parent, the failure text with %0 replaced by the group's "ID".
void warnMissingBookmarkObject(const QString& title, const QString& failure, const tavri::ms::MetaInformation& state);

/// The bookmark's object of kind T; an id that names no such object warns and gives none.
/// Title and failure text come translated in the caller's context.
template <typename T>
std::shared_ptr<T> restoreBookmarkObject(const TavriLabModel* model, const tavri::ms::MetaInformation& state,
                                         const QString& title, const QString& failure) {
  auto object = std::dynamic_pointer_cast<T>(findBookmarkObject(model, state));
  if (!object) warnMissingBookmarkObject(title, failure, state);
  return object;
}

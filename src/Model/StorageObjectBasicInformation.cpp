/*
 * Mirrors the texts of a stored object in plain members, which can then be read without the
 * object. Both update functions copy the same data and differ in what they report: update answers
 * for name, full name and parent name, updateShown only for id and name.
 */
#include "src/Model/StorageObjectBasicInformation.h"

#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/StorageObject.h"

namespace {

bool storageObjectInformationReplace(QString& member, const QString& value) {
  if (member == value) return false;
  member = value;
  return true;
}

}  // namespace

StorageObjectBasicInformation::~StorageObjectBasicInformation() = default;

bool StorageObjectBasicInformation::update(const std::shared_ptr<tavri::ms::StorageObject>& object) {
  if (!object || !object->exists() || object->isRemoved()) {
    id_.clear();
    name_.clear();
    fullName_.clear();
    parentName_.clear();
    type_.clear();
    return true;
  }
  type_ = object->getType();
  id_ = object->getId();
  bool changed = storageObjectInformationReplace(name_, QString::fromStdString(object->getName().toString()));
  if (auto region = std::dynamic_pointer_cast<tavri::ms::AbstractRegion>(object)) {
    // The |= runs the replacement even when the name has already changed; a short-circuiting ||
    // would skip it.
    changed |= storageObjectInformationReplace(fullName_, QString::fromStdString(region->getFullName()));
    if (auto parent = region->getParent()) {
      changed |= storageObjectInformationReplace(parentName_, QString::fromStdString(parent->getName().toString()));
    }
  } else {
    fullName_.clear();
    parentName_.clear();
  }
  return changed;
}

bool StorageObjectBasicInformation::updateShown(const std::shared_ptr<tavri::ms::StorageObject>& object) {
  // Taken before update overwrites the members, since its own result is true for every missing
  // object.
  const std::string id = id_;
  const QString name = name_;
  update(object);
  return id != id_ || name != name_;
}

bool StorageObjectBasicInformation::isPresent(const tavri::ms::StorageObject& object) {
  return object.getStorage() && object.exists() && !object.isRemoved();
}

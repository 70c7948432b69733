#pragma once

#include <QString>

#include <memory>
#include <string>

namespace tavri::ms {
class StorageObject;
}

/// What a model shows of one stored object: id, type, name and, for regions, the full name and
/// the parent's name.
class StorageObjectBasicInformation {
public:
  virtual ~StorageObjectBasicInformation();

  virtual bool isNull() const { return id_.empty(); }
  virtual QString getName() const { return name_; }
  const std::string& getId() const { return id_; }
  const std::string& getType() const { return type_; }
  const QString& getFullName() const { return fullName_; }
  const QString& getParentName() const { return parentName_; }

  /// Mirrors the object; true when a shown text changed. A missing, vanished or removed object
  /// empties everything and counts as a change.
  bool update(const std::shared_ptr<tavri::ms::StorageObject>& object);
  /// Mirrors the object like `update`; true only when the shown id or name changed, so that
  /// showing nothing again is no change.
  bool updateShown(const std::shared_ptr<tavri::ms::StorageObject>& object);
  /// The object's project is still open and holds it.
  static bool isPresent(const tavri::ms::StorageObject& object);

private:
  std::string id_;
  QString name_;
  QString fullName_;
  QString parentName_;
  std::string type_;
};

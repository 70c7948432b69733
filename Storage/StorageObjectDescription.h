#pragma once

#include <QString>

#include <string>

#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/StorageObject.h"

namespace tavri::ms {
class IStorage;
}
class StorageDictionary;

/// A short HTML text of what the project knows about a stored object: who made it and when,
/// the tool with its inputs and parameters, validations, user and source information, a
/// bookmark's preview, a region's facts and the object's tags. Every text taken from the
/// project is escaped, so names and values show as typed.
class StorageObjectDescription {
public:
  /// Without a dictionary there is no tag section. A limit of -1 lists every input object.
  StorageObjectDescription(const tavri::ms::StorageObjectPtr& object, StorageDictionary* dictionary, int limit);
  /// Only the meta-information part; the storage serves the input look-ups (may be null).
  StorageObjectDescription(tavri::ms::MetaInformation metaInformation, tavri::ms::IStorage* storage, int limit);

  QString toHtml() const;

  /// The image as an inline PNG: <img src="data:image/png;base64,...">.
  static std::string imageToHtml(const std::string& pngBytes);

private:
  void describeMetaInformation(tavri::ms::MetaInformation& metaInformation, tavri::ms::IStorage* storage);
  void describeInputObjects(tavri::ms::MetaInformation& metaInformation, tavri::ms::IStorage* storage);
  static std::string describeParameters(tavri::ms::MetaInformation& metaInformation, bool withSubGroups);
  void describeBookmark(const tavri::ms::StorageObject& object);
  void describeRegion(const tavri::ms::StorageObjectPtr& object);
  void describeTags(const tavri::ms::StorageObject& object, const StorageDictionary& dictionary);

  int limit_;
  std::string html_;
};

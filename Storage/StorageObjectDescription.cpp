/*
 * Builds an HTML text about a stored object by appending one section after another to a single
 * string. The constructors do all the work, so the order of their calls is the order of the
 * sections, and toHtml only converts the result. The meta information is walked like a directory
 * tree: enterGroup moves the current position down, leaveGroup moves it back up, and keys, values
 * and groups are read at that position. Each enterGroup therefore needs its leaveGroup on the same
 * path, or the sections after it read from the wrong place.
 */
#include "Storage/StorageObjectDescription.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <memory>
#include <utility>
#include <vector>

#include "Storage/StorageDictionaryAccess.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/Bookmark.h"
#include "tavri/ms/IStorage.h"
#include "tavri/utils/tagging/StorageDictionary.h"

namespace {

/// Texts from the project go into rich text as they were typed, never as markup.
std::string descriptionEscaped(const std::string& text) {
  return QString::fromStdString(text).toHtmlEscaped().toStdString();
}

std::string descriptionListItem(const std::string& text) { return "<li>" + text + "</li>"; }

}  // namespace

StorageObjectDescription::StorageObjectDescription(const tavri::ms::StorageObjectPtr& object,
                                                   StorageDictionary* dictionary, int limit)
    : limit_(limit) {
  // A null object leaves the text empty, so toHtml then returns an empty string.
  if (!object) return;
  auto metaInformation = object->getMetaInformation();
  // The walk starts at the top, wherever the path of the copied meta information stood. It moves
  // the position of this local copy, which is why the copy is not const.
  metaInformation.setPath(std::string());
  const auto storage = object->getStorage();
  describeMetaInformation(metaInformation, storage.get());
  describeBookmark(*object);
  describeRegion(object);
  if (dictionary) describeTags(*object, *dictionary);
}

StorageObjectDescription::StorageObjectDescription(tavri::ms::MetaInformation metaInformation,
                                                   tavri::ms::IStorage* storage, int limit)
    : limit_(limit) {
  metaInformation.setPath(std::string());
  describeMetaInformation(metaInformation, storage);
}

QString StorageObjectDescription::toHtml() const { return QString::fromStdString(html_); }

std::string StorageObjectDescription::imageToHtml(const std::string& pngBytes) {
  // The size is passed along because PNG data holds zero bytes, at which a plain C string would
  // end.
  const QByteArray base64 = QByteArray(pngBytes.data(), static_cast<int>(pngBytes.size())).toBase64();
  return "<img src=\"data:image/png;base64," + base64.toStdString() + "\">";
}

void StorageObjectDescription::describeMetaInformation(tavri::ms::MetaInformation& mi, tavri::ms::IStorage* storage) {
  if (mi.hasValue("Produced by")) html_ += "Produced by: " + descriptionEscaped(mi.getValue("Produced by")) + "<br />";
  if (mi.hasValue("Date")) html_ += "Date: " + descriptionEscaped(mi.getValue("Date")) + "<br />";
  if (mi.hasGroup("Tool")) {
    mi.enterGroup("Tool");
    html_ += "<h3>Created by \"" + descriptionEscaped(mi.getValue("Name")) + "\"</h3>";

    mi.enterGroup("Input Data");
    if (!mi.getKeys().empty() || !mi.getGroups().empty()) {
      html_ += "<h4>Input data</h4>";
      describeInputObjects(mi, storage);
      // The group names are copied before the loop, since entering a group changes what getGroups
      // refers to.
      const auto groups = mi.getGroups();
      for (const auto& group : groups) {
        // These two groups are side tables to the inputs, not inputs themselves:
        // describeInputObjects looks into them when it meets a region of a matching type.
        if (group == "RegionHashes" || group == "Linked regions from attributes") continue;
        html_ += "<h5>" + descriptionEscaped(group) + "</h5>";
        mi.enterGroup(group);
        describeInputObjects(mi, storage);
        mi.leaveGroup();
      }
    }
    mi.leaveGroup();

    mi.enterGroup("Auto Input Data");
    if (!mi.getKeys().empty()) {
      html_ += "<h4>Auto Input data</h4>";
      describeInputObjects(mi, storage);
      const auto groups = mi.getGroups();
      for (const auto& group : groups) {
        html_ += "<h5>" + descriptionEscaped(group) + "</h5>";
        mi.enterGroup(group);
        describeInputObjects(mi, storage);
        mi.leaveGroup();
      }
    }
    mi.leaveGroup();

    for (const char* parameters : {"Parameters", "Auto Parameters"}) {
      mi.enterGroup(parameters);
      // Only the keys directly in the group are listed here; passing false leaves nested groups
      // out.
      if (!mi.getKeys().empty()) html_ += "<h4>" + std::string(parameters) + "</h4>" + describeParameters(mi, false);
      mi.leaveGroup();
    }

    if (mi.hasGroup("Validation")) {
      mi.enterGroup("Validation");
      const auto validations = mi.getGroups();
      for (const auto& validation : validations) {
        mi.enterGroup(validation);
        // The figures are stored texts put in as they stand; nothing is calculated here.
        html_ += "<h4>Validated with " + descriptionEscaped(mi.getValue("Accuracy in %")) + "% Accuracy (" +
                 descriptionEscaped(mi.getValue("Number of correctly classified spectra")) + "/" +
                 descriptionEscaped(mi.getValue("Number of spectra")) + " correcly classified) on</h4><ul>";
        mi.enterGroup("Input Data");
        // At this level only the normalization is shown; the input objects come from the groups
        // below it.
        if (mi.hasValue("Normalization")) html_ += descriptionListItem(descriptionEscaped(mi.getValue("Normalization")));
        const auto groups = mi.getGroups();
        for (const auto& group : groups) {
          html_ += "<h5>" + descriptionEscaped(group) + "</h5><ul>";
          mi.enterGroup(group);
          describeInputObjects(mi, storage);
          mi.leaveGroup();
          html_ += "</ul>";
        }
        mi.leaveGroup();
        html_ += "</ul>";
        mi.leaveGroup();
      }
      mi.leaveGroup();
    }
    mi.leaveGroup();
  }
  if (mi.hasGroup("User")) {
    mi.enterGroup("User");
    html_ += "<h3>User Information</h3>" + describeParameters(mi, false);
    mi.leaveGroup();
  }
  if (mi.hasGroup("Source")) {
    mi.enterGroup("Source");
    html_ += "<h3>Source Information</h3>" + describeParameters(mi, true);
    mi.leaveGroup();
  }
}

// Lists the objects whose ids are the values at the current position, and leaves that position as
// it found it. It calls itself for regions linked to an input, and the limit then applies afresh
// to the nested list.
void StorageObjectDescription::describeInputObjects(tavri::ms::MetaInformation& mi, tavri::ms::IStorage* storage) {
  html_ += "<ul>";
  const auto keys = mi.getKeys();
  const std::size_t count = keys.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Exactly one entry over the limit is listed rather than announced.
    if (limit_ >= 0 && i == static_cast<std::size_t>(limit_) && i + 1 < count) {
      // With a limit of 3 and 5 keys, the entries 0 to 2 are listed and i = 3 announces 2 more.
      // With 4 keys, the entry at i = 3 is listed itself.
      html_ += descriptionListItem(std::to_string(count - i) + " more...");
      break;
    }
    const std::string& key = keys[i];
    const std::string value = mi.getValue(key);
    // Without a storage each look-up gives null, so the entries take the branch for objects that
    // are not found.
    const auto object = storage ? storage->getObject(value) : tavri::ms::StorageObjectPtr();
    if (!object) {
      // A normalization may be stored as a plain text instead of an object id, so its value is
      // shown without the note.
      html_ += descriptionListItem(key == "Normalization" ? descriptionEscaped(value)
                                                          : "Unavailable Object:" + descriptionEscaped(value));
      continue;
    }
    const std::string& type = object->getType();
    if (type == "Normalization") continue;
    const auto region = std::dynamic_pointer_cast<tavri::ms::AbstractRegion>(object);
    const std::string name = descriptionEscaped(region ? region->getFullName() : object->getName().toString());
    const std::string kind = descriptionEscaped(type);
    // The stored hash is kept in RegionHashes under the same key as the region's id, so the
    // position moves there and back before the comparison.
    if (region && (type == "AttributeValueRegion" || (type == "AttributeRegion" && mi.hasGroup("RegionHashes")))) {
      mi.enterGroup("RegionHashes");
      const std::string storedHash = mi.getValue(key);
      mi.leaveGroup();
      // An empty stored hash means there is nothing to compare with, so the region is not marked
      // as changed.
      if (!storedHash.empty() && storedHash != region->getHash()) {
        html_ += "<li style=\"color: #ed1c24;\">" + name + " (" + kind + " has changed)</li>";
      } else {
        html_ += descriptionListItem(name + " (" + kind + ")");
      }
      if (mi.hasGroup("Linked regions from attributes")) {
        mi.enterGroup("Linked regions from attributes");
        // The linked regions are filed under the key of the input they belong to, and their group
        // has the same key-to-id form as the inputs, so the same method can list them.
        if (mi.hasGroup(key)) {
          mi.enterGroup(key);
          describeInputObjects(mi, storage);
          mi.leaveGroup();
        }
        mi.leaveGroup();
      }
    } else {
      html_ += descriptionListItem(name + " (" + kind + ")");
    }
  }
  html_ += "</ul>";
}

// Returns its list instead of appending to the description, so that the list of a sub-group can
// become an item of the outer one. With sub-groups it descends through all levels, adding a
// heading and a nested list for each group.
std::string StorageObjectDescription::describeParameters(tavri::ms::MetaInformation& mi, bool withSubGroups) {
  std::vector<std::string> items;
  const auto keys = mi.getKeys();
  for (const auto& key : keys) items.push_back(descriptionEscaped(key) + ": " + descriptionEscaped(mi.getValue(key)));
  if (withSubGroups) {
    const auto groups = mi.getGroups();
    for (const auto& group : groups) {
      items.push_back("<H5>" + descriptionEscaped(group) + "</H5>");
      mi.enterGroup(group);
      items.push_back(describeParameters(mi, true));
      mi.leaveGroup();
    }
  }
  // The outer text supplies the first opening and the last closing item tag, and the loop adds
  // only the pairs between items. Without items one empty entry remains.
  std::string text = "<ul><li>";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += "</li><li>";
    text += items[i];
  }
  return text + "</li></ul>";
}

void StorageObjectDescription::describeBookmark(const tavri::ms::StorageObject& object) {
  const auto* bookmark = dynamic_cast<const tavri::ms::Bookmark*>(&object);
  // Both the type name and the C++ class must say bookmark before the images are read.
  if (object.getType() != "Bookmark" || !bookmark) return;
  html_ += "<h3>Preview</h3><br />";
  for (const auto& image : bookmark->getImages()) {
    if (image.bytes.empty()) continue;
    // Stored types are file extensions with their dot.
    QString format = QString::fromStdString(image.type);
    // Qt's format names have no dot, so ".png" has to become "png".
    if (format.startsWith('.')) format.remove(0, 1);
    QImage decoded;
    const QByteArray bytes(image.bytes.data(), static_cast<int>(image.bytes.size()));
    // The stored type is tried first; if that fails, Qt detects the format from the bytes. An
    // image that neither way decodes is skipped and the rest still show.
    if (!decoded.loadFromData(bytes, format.toLatin1().constData()) && !decoded.loadFromData(bytes)) continue;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The height follows the aspect ratio: 600 x 400 becomes 150 x 100. Whatever the stored format
    // was, the result is written as PNG, the type that imageToHtml declares.
    decoded.scaledToWidth(150, Qt::FastTransformation).save(&buffer, "PNG");
    html_ += imageToHtml(png.toStdString());
  }
}

void StorageObjectDescription::describeRegion(const tavri::ms::StorageObjectPtr& object) {
  const auto region = std::dynamic_pointer_cast<tavri::ms::AbstractRegion>(object);
  if (!region) return;
  QString sizes = QString::fromStdString(region->getRastersText()).toHtmlEscaped();
  const QString micro = QString(QChar(0x00B5));
  // The unit is put in behind each number by its separator. A text such as "20x20,50x50" first
  // becomes "20µm x 20,50µm x 50", then "20µm x 20µm, 50µm x 50". The last number has no separator
  // after it, so its unit is appended at the end.
  sizes.replace("x", micro + "m x ");
  sizes.replace(",", micro + "m, ");
  sizes += micro + "m";
  html_ += "<h3>" + descriptionEscaped(region->getType()) + "</h3>";
  html_ += descriptionListItem("Number of spectra: " + std::to_string(region->getSpotCount()));
  // Dividing by 1000000 turns square micrometres into square millimetres: 2500000 shows as
  // 2.500000.
  html_ += descriptionListItem("Area: " + QString::number(region->getArea() / 1000000.0, 'f', 6).toStdString() +
                               "mm<sup>2</sup>");
  html_ += descriptionListItem("Raster sizes: " + sizes.toStdString());
}

void StorageObjectDescription::describeTags(const tavri::ms::StorageObject& object,
                                            const StorageDictionary& dictionary) {
  // Tags that cannot be read come back as an empty set, so the section is then simply left out.
  const auto tags = getTagsOrNone(dictionary, object);
  if (tags.empty()) return;
  html_ += "<h3>Tags</h3><ul>";
  for (const auto id : tags) html_ += descriptionListItem(descriptionEscaped(dictionary.getFilter(id).getName()));
  html_ += "</ul>";
}

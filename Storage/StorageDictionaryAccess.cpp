/*
 * Stands between the windows and the tag dictionary so that unreadable stored data ends in a
 * usable fallback. Loading tries the real dictionary first; a failure is logged each time, shown
 * at most once for the same file and stored text, and answered with an unbound dictionary. Tag
 * look-ups on a single object fall back to an empty set and only log a warning.
 */
#include "Storage/StorageDictionaryAccess.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QString>

#include <exception>
#include <set>
#include <string>
#include <utility>

#include "Common/showErrorBox.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/StorageObject.h"
#include "tavri/utils/Logger.h"
#include "tavri/utils/tagging/StorageDictionary.h"

namespace {

const tavri::utils::Logger storageDictionaryAccessLog("StorageDictionaryAccess");

/// Every chooser of a window reads the dictionary: the user hears of a bad one once.
bool storageDictionaryAccessFirstReport(tavri::ms::IStorage& storage) {
  static std::set<std::pair<std::string, std::string>> reported;
  // The set lives as long as the process, and emplace reports true only for a pair not yet in it.
  // The text is part of the key, so a dictionary that changes and is still unreadable is reported
  // again.
  return reported.emplace(storage.getFileName(), storage.getGlobalMetaInformation().getValue("TagDictionary")).second;
}

}  // namespace

std::shared_ptr<StorageDictionary> loadStorageDictionary(const std::shared_ptr<tavri::ms::IStorage>& storage,
                                                         QWidget* parent) {
  if (!storage) return nullptr;
  QString reason;
  try {
    return std::make_shared<StorageDictionary>(storage);
  } catch (const std::exception& e) {
    reason = QString::fromStdString(e.what());
  } catch (...) {
    reason = QCoreApplication::translate("StorageDictionaryAccess", "unknown error");
  }
  storageDictionaryAccessLog.error() << "The tag dictionary cannot be read: " << reason.toStdString();
  if (storageDictionaryAccessFirstReport(*storage)) {
    showErrorBox(
        parent, QMessageBox::Critical, QCoreApplication::translate("StorageDictionaryAccess", "Error"),
        QCoreApplication::translate("StorageDictionaryAccess", "The tag dictionary of this project cannot be read: %1")
            .arg(reason));
  }
  // Bound to no project: it loads and saves nothing.
  return std::make_shared<StorageDictionary>(nullptr);
}

std::set<std::int32_t> getTagsOrNone(const StorageDictionary& dictionary, const tavri::ms::StorageObject& object) {
  try {
    return dictionary.getTags(object);
  } catch (const std::exception& e) {
    storageDictionaryAccessLog.warning() << "Unreadable tags of object " << object.getId() << ": " << e.what();
    return {};
  }
}

#pragma once

#include <QString>

#include <memory>

namespace tavri::ms {
class IStorage;
}

/// The one road from a file path to an open project in the GUI: opens the project file and
/// tells the user what went wrong. Conversion of older files and the checks of the drive
/// arrive with the stored-object browser.
class StorageOpenAndMigrationAssistant {
public:
  /// The open project; empty when it could not be opened (the user has been told why).
  static std::shared_ptr<tavri::ms::IStorage> open(const QString& path, bool autoConvert,
                                                   bool suppressNetworkWarning);
};

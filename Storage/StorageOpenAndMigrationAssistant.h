#pragma once

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace tavri::ms {
class IStorage;
}

namespace tavri::ms::storage::migration {
class StorageMigration;
}

/// The one road from a file path to an open project in the GUI: refuses write-protected files,
/// warns about network and removable drives, turns every failure of the storage layer into a
/// message box, converts files of an older schema after asking, counts the openings from
/// network or removable drives in the project and brings the opened project up to date.
class StorageOpenAndMigrationAssistant {
public:
  enum class OpenState { OPENED = 0, FAILED = 1, CONVERTED = 2, FIRST_ATTEMPT = 3 };

  /// One open attempt; the storage is set only with OPENED.
  struct OpenResult {
    std::shared_ptr<tavri::ms::IStorage> storage;
    OpenState state = OpenState::FAILED;
  };

  /// Called on the GUI thread once the file has opened as a project, before it is returned: while
  /// the update runs, if it needs one. It must not use the new project. What it throws leaves
  /// open and tryOpen once the new project is closed again; given to migrate or updateStorage
  /// directly, it must not throw (it runs in the dialog's event loop).
  using OpenedCall = std::function<void()>;

  /// Who keeps the update's changes: its own flush before it is reported done, or the caller's
  /// later one (a crash before it leaves the file as it was, and the next opening updates it
  /// again).
  enum class UpdateFlush { NOW = 0, BY_CALLER = 1 };

  /// The open project; empty when it could not be opened (the user has been told why), and then
  /// `opened` was not called.
  static std::shared_ptr<tavri::ms::IStorage> open(const QString& path, bool autoConvert,
                                                   bool suppressNetworkWarning, const OpenedCall& opened = {},
                                                   UpdateFlush flush = UpdateFlush::NOW);
  /// One attempt. After CONVERTED the file is closed and is to be opened anew; an attempt after
  /// a conversion does not repeat the network warning.
  static OpenResult tryOpen(QString path, bool autoConvert, bool suppressNetworkWarning, OpenState previousState,
                            const OpenedCall& opened = {}, UpdateFlush flush = UpdateFlush::NOW);
  /// Updates the opened project for the newest features under a progress dialog without Cancel,
  /// calling `opened` meanwhile (at once when nothing is to be updated). False when the update
  /// failed (the dialog has told the user); the project stays usable.
  static bool migrate(const std::shared_ptr<tavri::ms::IStorage>& storage, const OpenedCall& opened = {},
                      UpdateFlush flush = UpdateFlush::NOW);
  /// Runs the steps of a migration already found needed under a progress dialog without Cancel:
  /// the steps are not asked again here. `opened` runs in the dialog's event loop while they do.
  /// True when every needed step succeeded.
  static bool updateStorage(tavri::ms::storage::migration::StorageMigration& migration,
                            const std::shared_ptr<tavri::ms::IStorage>& storage, const OpenedCall& opened = {},
                            UpdateFlush flush = UpdateFlush::NOW);
  static void showUnexpectedError();

private:
  static OpenState convert(const QString& path, bool autoConvert, QWidget* parent);
  static void showConversionNotice();
  static void reportFailure(const QString& path, QWidget* parent);
};

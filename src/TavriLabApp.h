#pragma once

#include <QObject>

#include <cstdint>
#include <filesystem>

class TavriLab;
class TavriLabModel;

/// Owns the central model and the main window, and passes the start-up's requests on.
class TavriLabApp : public QObject {
public:
  explicit TavriLabApp(bool disableVtk, QObject* parent = nullptr);
  /// Deletes the main window, then the model.
  ~TavriLabApp() override;

  TavriLab* getMainWindow() const;
  void setNotificationsDisabled(bool disabled);
  void setSuppressNetworkWarning(bool suppress);
  /// Below 16,000,000,000 bytes of physical memory a warning box; otherwise a log line.
  void warnLowMemory();
  void warnLowMemory(std::uint64_t physicalMemoryBytes);
  int showStartDialog();
  void showMainWindow();
  void restoreWindowState();
  /// The command line's file: a project opens; a data file that only the import reads gets its question.
  void openFile(const std::filesystem::path& file);

private:
  TavriLabModel* model_;
  TavriLab* mainWindow_;
};

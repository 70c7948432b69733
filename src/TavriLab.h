#pragma once

#include <QMainWindow>
#include <QString>

class TavriLabModel;

/// The program's main window over the central model.
class TavriLab : public QMainWindow {
  Q_OBJECT

public:
  /// Shown after the application name in the window title.
  static const QString ResearchUseDisclaimer;

  TavriLab(TavriLabModel* model, bool disableVtk);
  ~TavriLab() override;

  void setNotificationsDisabled(bool disabled);
  void setSuppressNetworkWarning(bool suppress);
  void setAutoConvertFileVersion(bool autoConvert);
  /// Runs the start dialog; its result.
  int showStartDialog();
  void restoreWindowState();
  void restoreRegistry(const QString& file);

public Q_SLOTS:
  void openFile(const QString& file);

private:
  TavriLabModel* model_;
  bool disableVtk_;
  bool notificationsDisabled_ = false;
  bool suppressNetworkWarning_ = false;
  bool autoConvertFileVersion_ = false;
};

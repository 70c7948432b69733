#pragma once

#include <QColor>
#include <QDialog>
#include <QString>

#include <memory>

class UpdateChecker;
namespace Ui {
class StartDialog;
}

/// The greeting shown when the program starts without a file: first actions, the recent
/// projects that still exist and the result of an update check. Every choice closes the
/// dialog first and then tells the main window through a signal.
class StartDialog : public QDialog {
  Q_OBJECT

public:
  /// Starts the update check against the feed at once; an empty address (a build without a
  /// feed) asks nothing and says so on the update button.
  explicit StartDialog(const QString& updateFeedUrl, QWidget* parent = nullptr);
  ~StartDialog() override;

  QString getUpdateFeedUrl() const { return updateFeedUrl_; }

Q_SIGNALS:
  void importChosen();
  void batchImportChosen();
  void openChosen();
  void openRecentChosen(QString file);
  void helpChosen();
  void updateChosen();
  void closeApplication();

public Q_SLOTS:
  void onOpenRecent();
  void onCheckedForUpdates(bool updateAvailable);
  void on_openLinkButton_clicked();
  void on_importLinkButton_clicked();
  void on_batchImportLinkButton_clicked();
  void on_exitLinkButton_clicked();
  void on_tavriLinkButton_clicked();
  void on_helpLinkButton_clicked();
  void on_resourceLinkButton_clicked();
  void on_updateLinkButton_clicked();
  void on_closeLinkButton_clicked();

private:
  void addRecentFiles();
  void showNoUpdateFeed();

  std::unique_ptr<Ui::StartDialog> ui_;
  QString updateFeedUrl_;
  bool updateAvailable_ = false;
  UpdateChecker* updateChecker_;
  QColor fetchingColor_{237, 28, 36};
};

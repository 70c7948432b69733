#pragma once

#include <QDialog>
#include <QString>

/// Stand-in for the greeting shown when the program starts without a file: an empty dialog
/// with one button that goes on to the main window. Its signals tell what the user chose.
class StartDialog : public QDialog {
  Q_OBJECT

public:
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

private:
  QString updateFeedUrl_;
};

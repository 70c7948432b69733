#pragma once

#include <QString>
#include <QWizardPage>

#include <memory>

namespace tavri::ms {
class IStorage;
}

namespace Ui {
class OpenFilePage;
}

/// The project-to-project wizard's first page: chooses the source project file and opens it
/// through the open assistant when the user presses Next.
class OpenFilePage : public QWizardPage {
  Q_OBJECT

public:
  explicit OpenFilePage(QWidget* parent = nullptr);
  ~OpenFilePage() override;

  bool isComplete() const override;
  /// Opens the shown file unless it is the one opened last; false when it cannot be opened.
  bool validatePage() override;

  std::shared_ptr<tavri::ms::IStorage> getStorage() const { return storage_; }

Q_SIGNALS:
  void storageChanged(std::shared_ptr<tavri::ms::IStorage> storage);

public Q_SLOTS:
  void on_openButton_clicked();

private:
  std::unique_ptr<Ui::OpenFilePage> ui_;
  std::shared_ptr<tavri::ms::IStorage> storage_;
  QString openedPath_;
};

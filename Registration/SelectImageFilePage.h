#pragma once

#include <QWizardPage>

#include <memory>

class QEvent;

namespace Ui {
class SelectImageFilePage;
}

/// The co-registration wizard's first page: the image file to register. The chosen path is the
/// mandatory wizard field "FileName"; a file no image reader takes is refused.
class SelectImageFilePage : public QWizardPage {
  Q_OBJECT

public:
  explicit SelectImageFilePage(QWidget* parent = nullptr);
  ~SelectImageFilePage() override;

  bool validatePage() override;

protected:
  /// A click into the path field opens the file dialog.
  bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
  void on_openFileButton_clicked();

private:
  std::unique_ptr<Ui::SelectImageFilePage> ui_;
};

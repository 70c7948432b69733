#pragma once

#include <QPixmap>
#include <QString>
#include <QWizardPage>

#include <memory>

class QEvent;
class RegionImportModel;

namespace Ui {
class RegionImportSelectFilePage;
}

/// Page 0 of the region import wizard: reads the chosen exchange file into the model, finds
/// out whether the project already holds its image, hands the image to the co-registration
/// page and moves on by itself.
class RegionImportSelectFilePage : public QWizardPage {
  Q_OBJECT

public:
  RegionImportSelectFilePage(std::shared_ptr<RegionImportModel> model, QWidget* parent);
  ~RegionImportSelectFilePage() override;

  /// Reads the file; a file that cannot be used is reported and changes nothing. True when read.
  bool openFile(const QString& path);

  bool isComplete() const override;
  /// The region selection when the project knows the image, else the co-registration.
  int nextId() const override;
  /// Hands the image on again: the co-registration page forgets it when left with Back.
  bool validatePage() override;

Q_SIGNALS:
  void importImageChanged(QPixmap img);

public Q_SLOTS:
  void on_openFileButton_clicked();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:

  std::unique_ptr<Ui::RegionImportSelectFilePage> ui_;
  std::shared_ptr<RegionImportModel> model_;
  QPixmap image_;
};

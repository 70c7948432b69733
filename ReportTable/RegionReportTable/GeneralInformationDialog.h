#pragma once

#include <QDialog>
#include <memory>

class QCheckBox;
class QDialogButtonBox;

/// Which general values of the regions become columns.
class GeneralInformationDialog : public QDialog {
  Q_OBJECT

 public:
  explicit GeneralInformationDialog(QWidget* parent = nullptr);
  ~GeneralInformationDialog() override;

  QCheckBox* getSpectraCheckBox() const;
  QCheckBox* getAreaCheckBox() const;
  QCheckBox* getRasterCheckBox() const;
  QCheckBox* getParentCheckBox() const;

 private:
  struct Ui {
    QCheckBox* nSpectraCheckBox = nullptr;
    QCheckBox* areaCheckBox = nullptr;
    QCheckBox* rasterCheckBox = nullptr;
    QCheckBox* parentRegionBox = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
  };

  std::unique_ptr<Ui> ui_;
};

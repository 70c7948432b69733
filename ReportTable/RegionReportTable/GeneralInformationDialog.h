/*
 * Declares a dialog that exposes its check boxes directly instead of reporting the choices as
 * values.
 */
#pragma once

#include <QDialog>
#include <memory>

class QCheckBox;

namespace Ui {
class GeneralInformationDialog;
}

/// Which general values of the regions become columns.
class GeneralInformationDialog : public QDialog {
  Q_OBJECT

 public:
  explicit GeneralInformationDialog(QWidget* parent = nullptr);
  ~GeneralInformationDialog() override;

  // The dialog owns the boxes, so these pointers end with it.
  QCheckBox* getSpectraCheckBox() const;
  QCheckBox* getAreaCheckBox() const;
  QCheckBox* getRasterCheckBox() const;
  QCheckBox* getParentCheckBox() const;

 private:
  std::unique_ptr<Ui::GeneralInformationDialog> ui_;
};

#pragma once

#include <QDialog>
#include <memory>

#include "Storage/StorageObjectMetaTypes.h"  // stored objects in the slot

namespace tavri::ms {
class IStorage;
}
class QDialogButtonBox;
class StorageObjectComboBox;

namespace Ui {
class LabelsColumnsDialog;
}

/// Chooses one of the project's segmentation results; OK only with one chosen.
class LabelsColumnsDialog : public QDialog {
  Q_OBJECT

 public:
  LabelsColumnsDialog(const std::shared_ptr<tavri::ms::IStorage>& storage, QWidget* parent = nullptr);
  ~LabelsColumnsDialog() override;

  tavri::ms::StorageObjectPtr getCurrentObject() const;
  StorageObjectComboBox* getComboBox() const;
  QDialogButtonBox* getButtonBox() const;

 public Q_SLOTS:
  void onCurrentObjectChanged(tavri::ms::StorageObjectPtr object);

 private:
  std::unique_ptr<Ui::LabelsColumnsDialog> ui_;
};

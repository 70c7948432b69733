#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <vector>

#include "Storage/StorageObjectMetaTypes.h"  // stored objects in the slots

namespace tavri::ms {
class ComponentAnalysis;
}
class StorageObjectComboBox;

namespace Ui {
class ComponentAnalysisColumnsDialog;
}

/// Chooses one component analysis and all or a range of its loadings.
class ComponentAnalysisColumnsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ComponentAnalysisColumnsDialog(QWidget* parent = nullptr);
  ~ComponentAnalysisColumnsDialog() override;

  void setObjects(const std::vector<std::shared_ptr<tavri::ms::ComponentAnalysis>>& analyses);
  std::shared_ptr<tavri::ms::ComponentAnalysis> getCurrentObject() const;
  /// Counted from 0: every component, or the typed ones below the count in typed order, once each.
  std::vector<std::uint64_t> getSelectedComponents() const;
  StorageObjectComboBox* getObjectBox() const;

 public Q_SLOTS:
  void onCurrentObjectChanged(tavri::ms::StorageObjectPtr obj);
  void on_buttonBox_accepted();
  void on_buttonBox_rejected();
  void on_radioButton_toggled(bool checked);

 private:
  std::unique_ptr<Ui::ComponentAnalysisColumnsDialog> ui_;
  unsigned componentCount_ = 0;
};

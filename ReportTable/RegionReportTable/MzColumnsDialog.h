#pragma once

#include <QDialog>
#include <boost/numeric/interval.hpp>  // intervals held by value
#include <memory>
#include <vector>

#include "tavri/ms/MzRange.h"   // the m/z images' intervals
#include "tavri/ms/Quantity.h"  // the interval width in the interface

namespace tavri::ms {
class IStorage;
class Normalization;
class SpectraGroup;
}  // namespace tavri::ms
class QCheckBox;
class QDialogButtonBox;
class QListWidget;
class QListWidgetItem;
class StorageObjectComboBox;

namespace Ui {
class MzColumnsDialog;
}

/// Chooses m/z images, a normalization, and mean and/or maximum intensities for the region table.
class MzColumnsDialog : public QDialog {
  Q_OBJECT

 public:
  MzColumnsDialog(std::vector<tavri::ms::MzRange::Range> intervals, const std::shared_ptr<tavri::ms::IStorage>& storage,
                  const tavri::ms::Quantity& intervalWidth, int displayPrecision, QWidget* parent = nullptr);
  ~MzColumnsDialog() override;

  /// Positions of the checked images, top to bottom.
  std::vector<int> getCheckedIndexes() const;
  /// Null for "No Normalization".
  std::shared_ptr<tavri::ms::Normalization> getNormalization() const;
  QCheckBox* getMeanCheckBox() const;
  QCheckBox* getSkylineCheckBox() const;
  QListWidget* getRangeList() const;
  QDialogButtonBox* getButtonBox() const;
  StorageObjectComboBox* getNormalizationBox() const;

 public Q_SLOTS:
  void on_rangeListWidget_itemClicked(QListWidgetItem* item);
  void on_meanCheckBox_stateChanged(int state);
  void on_skylineCheckBox_stateChanged(int state);

 private:
  void updateOkButton();

  std::unique_ptr<Ui::MzColumnsDialog> ui_;
  std::shared_ptr<tavri::ms::SpectraGroup> spectraGroup_;
  std::vector<tavri::ms::MzRange::Range> intervals_;
};

#pragma once

#include <QDialog>
#include <map>
#include <memory>
#include <string>

#include "Storage/RegionTree/RegionMetaTypes.h"  // regions in the interface
#include "Storage/StorageObjectMetaTypes.h"      // stored objects in the slots

namespace tavri::ms {
class IStorage;
class Normalization;
}  // namespace tavri::ms
class QCheckBox;
class RegionTreeWidget;
class StorageObjectComboBox;
class ViewAttributeSync;

namespace Ui {
class SelectMeanSpectrumDialog;
}

/// Chooses regions with a mean spectrum for a normalization, and the mean-spectrum quantities.
class SelectMeanSpectrumDialog : public QDialog {
  Q_OBJECT

 public:
  /// The regions shown in the main window's views are bold in the tree.
  SelectMeanSpectrumDialog(std::shared_ptr<tavri::ms::IStorage> storage,
                           const tavri::ms::AbstractRegionPtrList& regions,
                           std::shared_ptr<tavri::ms::Normalization> normalization,
                           ViewAttributeSync* viewAttributeSync, QWidget* parent = nullptr);
  ~SelectMeanSpectrumDialog() override;

  /// Skyline intensities: only the m/z and skyline boxes checked.
  void setSkylinePreset();
  /// The checked regions' mean spectra for the chosen normalization, by mean-spectrum id;
  /// regions without one are skipped.
  std::map<std::string, tavri::ms::AbstractRegionPtr> getSelectedMeanSpectra() const;
  QCheckBox* getIntensityCheckBox() const;
  QCheckBox* getVarianceCheckBox() const;
  QCheckBox* getMzCheckBox() const;
  QCheckBox* getSkylineCheckBox() const;
  QCheckBox* getAucCheckBox() const;
  RegionTreeWidget* getRegionBox() const;
  StorageObjectComboBox* getNormalizationBox() const;

 public Q_SLOTS:
  /// Stays open without a checked quantity or without a chosen mean spectrum.
  void accept() override;
  void onNormalizationBoxChanged();

 private:
  std::shared_ptr<tavri::ms::Normalization> getNormalization() const;

  std::unique_ptr<Ui::SelectMeanSpectrumDialog> ui_;
};

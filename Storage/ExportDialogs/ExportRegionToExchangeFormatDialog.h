#pragma once

#include <QDialog>

#include <memory>
#include <vector>

#include "tavri/ms/AbstractRegion.h"

class QCheckBox;
class QDialogButtonBox;
class QListWidget;
class RegionTreeWidget;

namespace tavri::ms {
class OpticalImage;
}

/// Collects what goes into a region exchange file: one optical image that covers the whole
/// region, the regions of its tree to export, and whether the file is compressed.
class ExportRegionToExchangeFormatDialog : public QDialog {
  Q_OBJECT

public:
  ExportRegionToExchangeFormatDialog(tavri::ms::AbstractRegionPtr region, QWidget* parent);
  ~ExportRegionToExchangeFormatDialog() override;

  /// Null when no image is current.
  std::shared_ptr<tavri::ms::OpticalImage> getSelectedImage() const;
  std::vector<tavri::ms::AbstractRegionPtr> getCheckedRegions() const;
  bool isCompressed() const;

public Q_SLOTS:
  void imageSelectionChanged();

private:
  std::vector<std::shared_ptr<tavri::ms::OpticalImage>> images_;
  QListWidget* imageListWidget_ = nullptr;
  RegionTreeWidget* regionTreeWidget_ = nullptr;
  QCheckBox* compressCheckBox_ = nullptr;
  QDialogButtonBox* buttonBox_ = nullptr;
};

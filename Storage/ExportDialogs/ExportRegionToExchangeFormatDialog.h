#pragma once

#include <QDialog>

#include <memory>
#include <vector>

#include "tavri/ms/AbstractRegion.h"

namespace tavri::ms {
class OpticalImage;
}

namespace Ui {
class ExportRegionToExchangeFormatDialog;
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
  std::unique_ptr<Ui::ExportRegionToExchangeFormatDialog> ui_;
  std::vector<std::shared_ptr<tavri::ms::OpticalImage>> images_;
};

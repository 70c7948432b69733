#pragma once

#include <QDialog>

#include <memory>

#include "tavri/ms/importer/Region.h"

namespace Ui {
class RegionPropertiesDialog;
}

/// Renames a region of an import source; OK stores the text as it stands, Cancel nothing.
class RegionPropertiesDialog : public QDialog {
  Q_OBJECT

public:
  RegionPropertiesDialog(std::shared_ptr<tavri::ms::importer::Region> region, QWidget* parent);
  ~RegionPropertiesDialog() override;

  void accept() override;

private:
  std::unique_ptr<Ui::RegionPropertiesDialog> ui_;
  std::shared_ptr<tavri::ms::importer::Region> region_;
};

#pragma once

#include <QDialog>

#include <memory>

#include "tavri/ms/importer/Region.h"

class QLineEdit;

/// Renames a region of an import source; OK stores the text as it stands, Cancel nothing.
class RegionPropertiesDialog : public QDialog {
  Q_OBJECT

public:
  RegionPropertiesDialog(std::shared_ptr<tavri::ms::importer::Region> region, QWidget* parent);

  void accept() override;

private:
  std::shared_ptr<tavri::ms::importer::Region> region_;
  QLineEdit* nameLineEdit_;
};

#pragma once

#include <QWizard>

#include <memory>

namespace tavri::ms {
class IStorage;
}

/// Imports regions from a region exchange file into the open project. For now it shows nothing; its pages arrive with its own work.
class RegionImportWizard : public QWizard {
  Q_OBJECT

public:
  RegionImportWizard(std::shared_ptr<tavri::ms::IStorage> storage, QWidget* parent);
  ~RegionImportWizard() override;

private:
  std::shared_ptr<tavri::ms::IStorage> storage_;
};

#pragma once

#include <QWizard>

#include <memory>

namespace tavri::ms {
class IStorage;
}

/// Imports objects from another project file into the open one. For now it shows nothing; its pages arrive with its own work.
class StorageImportWizard : public QWizard {
  Q_OBJECT

public:
  StorageImportWizard(std::shared_ptr<tavri::ms::IStorage> storage, QWidget* parent);
  ~StorageImportWizard() override;

private:
  std::shared_ptr<tavri::ms::IStorage> storage_;
};

#pragma once

#include <QWizard>

#include <memory>

class OpenFilePage;
class SelectDataPage;

namespace tavri::ms {
class IStorage;
}

namespace Ui {
class StorageImportWizard;
}

/// Copies classification models and m/z interval lists from another project file into the
/// open project: a file page, the object page that copies on Next, and a closing page.
class StorageImportWizard : public QWizard {
  Q_OBJECT

public:
  StorageImportWizard(std::shared_ptr<tavri::ms::IStorage> storage, QWidget* parent);
  ~StorageImportWizard() override;

  OpenFilePage* getOpenFilePage() const;
  SelectDataPage* getSelectDataPage() const;

private:
  std::unique_ptr<Ui::StorageImportWizard> ui_;
  std::shared_ptr<tavri::ms::IStorage> storage_;
};

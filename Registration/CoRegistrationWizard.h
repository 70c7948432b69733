#pragma once

#include <QWizard>

#include <memory>

namespace tavri::ms {
class IStorage;
}

namespace Ui {
class CoRegistrationWizard;
}

/// Adds an image file to the open project as an optical image, aligned by teach points onto
/// an optical image the project holds. The image exists once the alignment page is accepted.
class CoRegistrationWizard : public QWizard {
  Q_OBJECT

public:
  CoRegistrationWizard(std::shared_ptr<tavri::ms::IStorage> storage, QWidget* parent);
  ~CoRegistrationWizard() override;

private:
  std::unique_ptr<Ui::CoRegistrationWizard> ui_;
};

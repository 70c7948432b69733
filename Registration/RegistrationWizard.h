#pragma once

#include <QWizard>

#include <memory>

namespace tavri::ms {
class IStorage;
}

/// Registers serial sections of the open project into a 3-D object. For now it shows nothing; its pages arrive with its own work.
class RegistrationWizard : public QWizard {
  Q_OBJECT

public:
  RegistrationWizard(std::shared_ptr<tavri::ms::IStorage> storage, QWidget* parent);
  ~RegistrationWizard() override;

private:
  std::shared_ptr<tavri::ms::IStorage> storage_;
};

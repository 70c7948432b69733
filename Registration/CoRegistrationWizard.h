#pragma once

#include <QWizard>

#include <memory>

namespace tavri::ms {
class IStorage;
}

/// Co-registers a new optical image with the open project. For now it shows nothing; its pages arrive with its own work.
class CoRegistrationWizard : public QWizard {
  Q_OBJECT

public:
  CoRegistrationWizard(std::shared_ptr<tavri::ms::IStorage> storage, QWidget* parent);
  ~CoRegistrationWizard() override;

private:
  std::shared_ptr<tavri::ms::IStorage> storage_;
};

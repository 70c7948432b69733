#include "Registration/CoRegistrationWizard.h"

#include <utility>

#include "Common/WindowFlags.h"
#include "Registration/CoRegistrationPage.h"
#include "Registration/SelectImageFilePage.h"

CoRegistrationWizard::CoRegistrationWizard(std::shared_ptr<tavri::ms::IStorage> storage, QWidget* parent)
    : QWizard(parent) {
  setWindowFlags(withoutContextHelpButton(Qt::Window | Qt::WindowMaximizeButtonHint | Qt::CustomizeWindowHint |
                                          Qt::WindowCloseButtonHint));
  setObjectName("CoRegistrationWizard");
  resize(1024, 768);
  setWizardStyle(QWizard::ModernStyle);
  setWindowTitle(tr("Co-Registration"));
  addPage(new SelectImageFilePage(this));
  addPage(new CoRegistrationPage(std::move(storage), this));
}

CoRegistrationWizard::~CoRegistrationWizard() = default;

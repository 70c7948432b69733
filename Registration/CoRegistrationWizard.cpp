/*
 * Puts the file selection page before the alignment page, whose initializePage reads the field
 * "FileName", and hands the storage on to the alignment page.
 */
#include "Registration/CoRegistrationWizard.h"

#include <utility>

#include "Common/WindowFlags.h"
#include "Common/WizardDoubleClickGuard.h"
#include "Registration/CoRegistrationPage.h"
#include "Registration/SelectImageFilePage.h"
#include "ui_CoRegistrationWizard.h"

CoRegistrationWizard::CoRegistrationWizard(std::shared_ptr<tavri::ms::IStorage> storage, QWidget* parent)
    : QWizard(parent), ui_(std::make_unique<Ui::CoRegistrationWizard>()) {
  setWindowFlags(withoutContextHelpButton(Qt::Window | Qt::WindowMaximizeButtonHint | Qt::CustomizeWindowHint |
                                          Qt::WindowCloseButtonHint));
  ui_->setupUi(this);
  addPage(new SelectImageFilePage(this));
  addPage(new CoRegistrationPage(std::move(storage), this));
  new WizardDoubleClickGuard(this);
}

// Defined here, where ui_CoRegistrationWizard.h completes the type that ui_ deletes; the header
// only declares it.
CoRegistrationWizard::~CoRegistrationWizard() = default;

#include "Registration/RegistrationWizard.h"

#include <utility>

RegistrationWizard::RegistrationWizard(std::shared_ptr<tavri::ms::IStorage> storage, QWidget* parent)
    : QWizard(parent), storage_(std::move(storage)) {}

RegistrationWizard::~RegistrationWizard() = default;

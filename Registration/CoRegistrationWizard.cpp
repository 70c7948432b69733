#include "Registration/CoRegistrationWizard.h"

#include <utility>

CoRegistrationWizard::CoRegistrationWizard(std::shared_ptr<tavri::ms::IStorage> storage, QWidget* parent)
    : QWizard(parent), storage_(std::move(storage)) {}

CoRegistrationWizard::~CoRegistrationWizard() = default;

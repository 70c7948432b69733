#include "Importer/ImporterWizard.h"

ImporterWizard::ImporterWizard(const QStringList& files, QWidget* parent) : QWizard(parent), files_(files) {}

ImporterWizard::~ImporterWizard() = default;

#include "src/TavriLab.h"

#include <QCoreApplication>

#include "src/Model/TavriLabModel.h"

const QString TavriLab::ResearchUseDisclaimer =
    QStringLiteral("for research use only - not for use in diagnostic procedures");

TavriLab::TavriLab(TavriLabModel* model, bool disableVtk) : model_(model), disableVtk_(disableVtk) {
  setWindowTitle(QCoreApplication::applicationName() + " - " + ResearchUseDisclaimer);
  resize(1200, 800);
}

TavriLab::~TavriLab() = default;

void TavriLab::setNotificationsDisabled(bool disabled) {
  notificationsDisabled_ = disabled;
}

void TavriLab::setSuppressNetworkWarning(bool suppress) {
  suppressNetworkWarning_ = suppress;
}

void TavriLab::setAutoConvertFileVersion(bool autoConvert) {
  autoConvertFileVersion_ = autoConvert;
}

int TavriLab::showStartDialog() {
  return 0;
}

void TavriLab::restoreWindowState() {}

void TavriLab::restoreRegistry(const QString& file) {}

void TavriLab::openFile(const QString& file) {}

#pragma once

#include <QCoreApplication>
#include <QSettings>

namespace tavri::test {

/// The program's settings store, emptied: each test starts without any stored value.
/// (Every test process has its own XDG folders, so nothing outside the test is touched.)
struct FreshSettingsStore {
  FreshSettingsStore() {
    QCoreApplication::setOrganizationName("Tavri");
    QCoreApplication::setApplicationName("Tavri Lab 2017r");
    QSettings().clear();
  }
};

}  // namespace tavri::test

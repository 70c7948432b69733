/*
 * Creates the model and the main window and ties their lifetimes together. Start-up calls go
 * through this object to the window, which does the actual work, so apart from construction and
 * teardown the memory check is the only logic here. The model has to exist before the window,
 * which receives it in its constructor.
 */
#include "src/TavriLabApp.h"

#include <QMessageBox>

#include "Common/Stylesheet.h"
#include "Common/prompts/Prompts.h"
#include "src/Model/TavriLabModel.h"
#include "src/TavriLab.h"
#include "tavri/platform/SystemMemory.h"
#include "tavri/utils/Logger.h"

namespace {

const tavri::utils::Logger tavriLabAppLog("TavriLabApp");
constexpr std::uint64_t TavriLabAppMinimumMemory = 16000000000ULL;

}  // namespace

TavriLabApp::TavriLabApp(bool disableVtk, QObject* parent)
    : QObject(parent),
      model_(new TavriLabModel("Model", this)),
      mainWindow_(new TavriLab(model_, disableVtk)) {
  // On the main window, not the application: dialogs keep the platform's look.
  mainWindow_->setStyleSheet(tavrilab::Stylesheet().getStylesheet());
}

// The window holds the model pointer it was given, so it goes first. The model is also a QObject
// child of this object; deleting it here takes it off the child list, so it is not deleted twice.
TavriLabApp::~TavriLabApp() {
  delete mainWindow_;
  delete model_;
}

TavriLab* TavriLabApp::getMainWindow() const {
  return mainWindow_;
}

void TavriLabApp::setNotificationsDisabled(bool disabled) {
  mainWindow_->setNotificationsDisabled(disabled);
}

void TavriLabApp::setSuppressNetworkWarning(bool suppress) {
  mainWindow_->setSuppressNetworkWarning(suppress);
}

void TavriLabApp::warnLowMemory() {
  warnLowMemory(tavri::platform::getTotalPhysicalMemory());
}

// The limit is decimal but the logged figure divides by 1024 three times: exactly 16000000000
// bytes passes without a box and is logged as about 14.9.
void TavriLabApp::warnLowMemory(std::uint64_t physicalMemoryBytes) {
  const double gibibytes = static_cast<double>(physicalMemoryBytes) / 1024 / 1024 / 1024;
  if (physicalMemoryBytes >= TavriLabAppMinimumMemory) {
    tavriLabAppLog.info() << "Physical Memory: " << gibibytes << "GB";
    return;
  }
  prompts().warning(nullptr, "Warning",
                       "Your system has less than 16GB main memory. This can lead to instable "
                       "behaviour of Tavri Lab.",
                       QMessageBox::Ok);
  tavriLabAppLog.warning() << "Physical Memory: " << gibibytes << "GB";
}

int TavriLabApp::showStartDialog() {
  return mainWindow_->showStartDialog();
}

void TavriLabApp::showMainWindow() {
  mainWindow_->show();
}

void TavriLabApp::restoreWindowState() {
  mainWindow_->restoreWindowState();
}

void TavriLabApp::openFile(const std::filesystem::path& file) {
  mainWindow_->openOrOfferImport(QString::fromUtf8(file.string().c_str()));
}

/*
 * Takes the program from its command line to its exit code. Control passes from run, which sets
 * the defaults, to parseOptions, which fills the same StartupOptions object, and on to startUp,
 * which builds the application, logging, crash handler, translator and main window in that order.
 * The order matters: the log folder depends on the application's names, and later steps log their
 * progress. After the event loop, or an exception caught around it, the objects are torn down in
 * reverse.
 */
#include "src/startUp.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTranslator>

#include <boost/log/core.hpp>
#include <boost/program_options.hpp>

#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <regex>

#include "Common/platform/UpdateFramework.h"
#include "Common/prompts/Prompts.h"
#include "src/CrashHandler.h"
#include "src/TavriApplication.h"
#include "src/TavriLab.h"
#include "src/TavriLabApp.h"
#include "src/VtkExtensions/FreeTypeGlyphCache.h"
#include "src/VtkExtensions/SharedFreeTypeFaces.h"
#include "src/setupLogging.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/utils/Logger.h"

namespace {

namespace po = boost::program_options;

const tavri::utils::Logger startUpLog("main");

// The application and organization names are also part of the data folder's path, so changing one
// moves the log and dump folders.
const char* const StartUpApplicationName = "Tavri Lab 2017r";
const char* const StartUpApplicationVersion = "5.00.9510";
const char* const StartUpOrganizationName = "Tavri";
const char* const StartUpOrganizationDomain = "tavri.org";
const char* const StartUpLibraryVersion = "20.5.1";
// This build has no release feed: the update commands say so instead of asking a server.
const char* const StartUpAppcastUrl = "";

// The table keeps pointers into the options, so these must outlive the parsing. A switch that is
// not given is written as false; a text option that is not given leaves its field untouched.
po::options_description startUpOptionTable(StartupOptions& options) {
  po::options_description table(80, 40);
  table.add_options()
      ("help,h", "Print this help message.")
      ("suppress-memory-warning,m", po::bool_switch(&options.suppressMemoryWarning),
       "Suppress warning about insufficient main memory.")
      ("suppress-notification-center,n", po::bool_switch(&options.suppressNotificationCenter),
       "Suppress the notification center")
      ("suppress-network-warning,w", po::bool_switch(&options.suppressNetworkWarning),
       "Suppress the warnings when files are opened from network shares or removable drives")
      ("disable-vtk,v", po::bool_switch(&options.disableVtk), "Run without any vtk visualization")
      ("input-file", po::value<std::string>(&options.inputFile), "File to open")
      ("restoreregistry,r", po::value<std::string>(&options.restoreRegistryFile),
       "File to restore registry from")
      ("auto-convert-file-version", po::bool_switch(&options.autoConvertFileVersion),
       "Automatically convert files to new version if needed");
  return table;
}

}  // namespace

int run(int argc, char** argv) {
  StartupOptions options;
  // The loop is passed as a function, so a caller of parseOptions or startUp can supply another
  // one and get its return value as the exit code.
  options.runEventLoop = [] { return QApplication::exec(); };
  options.appcastUrl = StartUpAppcastUrl;
  return parseOptions(options, argc, argv);
}

int parseOptions(StartupOptions& options, int argc, char** argv) {
  const po::options_description table = startUpOptionTable(options);
  po::positional_options_description positional;
  // -1 lets the option accept any number of positional arguments, but it holds a single string: a
  // second file name raises a parser error and ends in the handler below.
  positional.add("input-file", -1);
  po::variables_map values;
  try {
    po::store(po::command_line_parser(argc, argv).options(table).positional(positional).run(), values);
    // The options are written here, not by store, so they must not be read before this call.
    po::notify(values);
  } catch (const po::error& e) {
    // Nothing has started yet: the user gets the parser's word and the table.
    std::cerr << e.what() << "\n" << table << std::flush;
    return 1;
  }
  if (values.count("help")) {
    std::cout << table << std::flush;
    return 1;
  }
  return startUp(options, argc, argv);
}

// The id goes into the pattern unescaped, which suits the decimal process id that startUp passes.
void removeLogFilesOfProcess(const std::string& logFolder, const std::string& processId) {
  // Exactly this id: the files of process 1234 are not those of process 12.
  const std::regex ours("TAVRI_Lab_" + processId + "_[0-9]+\\.log");
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty loop instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(logFolder, error)) {
    if (std::regex_match(entry.path().filename().string(), ours)) {
      // A file that cannot be removed is skipped, and the loop goes on with the next one.
      std::filesystem::remove(entry.path(), error);
    }
  }
}

int startUp(StartupOptions& options, int argc, char** argv) {
  // Affects QLocale objects made by default from here on, so it comes before the application and
  // its widgets.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // Destroyed in reverse: the application objects, the translator, the crash reporter, the application.
  auto application = std::make_unique<TavriApplication>(argc, argv);
  // The names must be set before writableLocation is called below, because Qt builds the
  // application's data folder from them.
  QCoreApplication::setApplicationName(StartUpApplicationName);
  QCoreApplication::setApplicationVersion(StartUpApplicationVersion);
  QCoreApplication::setOrganizationName(StartUpOrganizationName);
  QCoreApplication::setOrganizationDomain(StartUpOrganizationDomain);

  const QString logFolder =
      QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
  const std::string processId = std::to_string(QCoreApplication::applicationPid());
  QDir().mkpath(logFolder);
  // Systems reuse process ids, and the log is opened for appending. Without this step, done before
  // setupLogging, a new run could continue the file of an old process.
  removeLogFilesOfProcess(logFolder.toStdString(), processId);
  // Process 1234 gets the base "TAVRI_Lab_1234" inside the folder, and the pattern
  // "TAVRI_Lab_1234_*.log" covers all its rotated files. removeLogFilesOfProcess spells the same
  // name, so the two must change together.
  const std::string logFileBase = QDir::toNativeSeparators(logFolder + "/TAVRI_Lab_").toStdString() + processId;
  const std::string logFilePattern = logFileBase + "_*.log";

  setupLogging(logFileBase, logFolder.toStdString());
  startUpLog.info() << "Application started";
  startUpLog.info() << "Version: " << StartUpApplicationVersion;
  startUpLog.info() << "Tavri Lib Version: " << StartUpLibraryVersion;
  startUpLog.info() << "Build time: " << __DATE__ << " " << __TIME__;
  startUpLog.info() << "Current Process ID: " << processId;

  const QString dumpFolder = QDir::toNativeSeparators(logFolder + "/minidump");
  QDir().mkpath(dumpFolder);
  auto crashHandler = std::make_unique<CrashHandler>(dumpFolder.toStdString(), logFilePattern,
                                                     StartUpApplicationName, StartUpApplicationVersion);

  auto translator = std::make_unique<QTranslator>();
  // A missing translation is only logged: the program goes on with the source texts.
  if (!translator->load(":/translations/tavrilab_en.qm")) {
    startUpLog.error() << "Cannot load language file";
  }
  // Qt keeps the pointer without owning the translator, so it has to live as long as texts are
  // looked up.
  QCoreApplication::installTranslator(translator.get());

  // Before the first view measures or draws a text.
  FreeTypeGlyphCache::prepare();
  SharedFreeTypeFaces::install();
  auto tavriLabApp = std::make_unique<TavriLabApp>(options.disableVtk);
  tavriLabApp->setNotificationsDisabled(options.suppressNotificationCenter);
  tavriLabApp->setSuppressNetworkWarning(options.suppressNetworkWarning);
  if (!options.restoreRegistryFile.empty()) {
    tavriLabApp->getMainWindow()->restoreRegistry(QString::fromUtf8(options.restoreRegistryFile.c_str()));
  }
  tavriLabApp->getMainWindow()->setAutoConvertFileVersion(options.autoConvertFileVersion);
  if (options.singleShotTimer) tavriLabApp->getMainWindow()->setSingleShotTimer(options.singleShotTimer);

  startUpLog.info() << "Initializing WinSparkle";
  // The feed address, the program's details and the check setting are all given before init.
  UpdateFramework::setAppcastUrl(QString::fromStdString(options.appcastUrl));
  UpdateFramework::setAppDetails(StartUpOrganizationName, StartUpApplicationName, StartUpApplicationVersion);
  // Remembers the stored setting, since the next call overwrites it until the main window is
  // shown.
  const bool automaticUpdateCheck = UpdateFramework::getAutomaticCheckForUpdates();
  // No update prompt over the start dialog: automatic checks wait for the main window.
  UpdateFramework::setAutomaticCheckForUpdates(false);
  UpdateFramework::init();

  if (!options.suppressMemoryWarning) tavriLabApp->warnLowMemory();
  // A file on the command line skips the start dialog and is opened once the main window is
  // visible.
  if (options.inputFile.empty()) {
    startUpLog.info() << "Showing start dialog";
    tavriLabApp->showStartDialog();
    startUpLog.info() << "Start dialog finished";
  }
  application->setDeveloperDetails(true);
  startUpLog.info() << "Showing main window";
  tavriLabApp->showMainWindow();
  tavriLabApp->restoreWindowState();

  // The updater is shut down and initialised again so that the second init runs with the
  // remembered setting.
  UpdateFramework::cleanup();
  UpdateFramework::setAutomaticCheckForUpdates(automaticUpdateCheck);
  UpdateFramework::init();

  int result = 1;
  try {
    if (!options.inputFile.empty()) {
      startUpLog.info() << "Opening file " << options.inputFile << " provided on command line";
      // Opened inside the try, so a damaged file named on the command line gets the same message
      // as one that fails during the event loop.
      tavriLabApp->openFile(std::filesystem::path(options.inputFile));
    }
    startUpLog.info() << "Starting main event loop";
    // A normal end replaces the initial 1 with the loop's exit code; each handler below returns 1.
    result = options.runEventLoop();
    startUpLog.info() << "Main event loop stopped";
    startUpLog.info() << "Destroying WinSparkle";
    UpdateFramework::cleanup();
    startUpLog.info() << "Attempting to close Tavri Lab - No more Logs entries after this!";
    boost::log::core::get()->flush();
  } catch (const tavri::ms::storage::hdf5::Hdf5Exception& e) {
    startUpLog.error() << "HDF5 Exception occured: " << e.what();
    prompts().critical(nullptr, QObject::tr("Error"), QObject::tr("File is corrupted."), QMessageBox::Ok);
    boost::log::core::get()->flush();
    result = 1;
  } catch (const std::bad_alloc&) {
    // This handler must stay above the one for std::exception, which is a base of bad_alloc and
    // would take it first. It only logs and opens no message box.
    startUpLog.error() << "Out of Memory (bad_alloc)";
    result = 1;
  } catch (const std::exception& e) {
    startUpLog.error() << e.what();
    result = 1;
  }

  // The windows have to go while the QApplication still exists, so it is released last.
  tavriLabApp.reset();
  translator.reset();
  crashHandler.reset();
  application.reset();
  return result;
}

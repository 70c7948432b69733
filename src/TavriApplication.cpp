#include "src/TavriApplication.h"

#include <QDoubleSpinBox>
#include <QSpinBox>
#include <boost/core/demangle.hpp>

#include <exception>
#include <sstream>
#include <typeinfo>

#include "Common/ErrorText.h"
#include "Common/IconTheme.h"
#include "Common/NumberFieldGuard.h"
#include "Common/showErrorBox.h"
#include "Common/tasks/TaskProcessor.h"
#include "tavri/StackTrace.h"
#include "tavri/ms/storage/hdf5/DiskFullException.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/utils/Logger.h"

namespace {

const tavri::utils::Logger tavriApplicationLog("TavriApplication");

QString tavriApplicationStackTrace() {
  std::ostringstream out;
  tavri::writeStackTrace(out, 256);
  return QString::fromStdString(out.str());
}

void tavriApplicationGuardNumberBox(QObject* receiver) {
  if (qobject_cast<QSpinBox*>(receiver) != nullptr || qobject_cast<QDoubleSpinBox*>(receiver) != nullptr) {
    NumberFieldGuard::guard(static_cast<QAbstractSpinBox*>(receiver));
  }
}

// A task whose write the disk had no room for: the user learns what was kept and what to do;
// the failed operation and its paths stay in the log and behind the box's details.
QString tavriApplicationTaskErrorWording(const std::exception& error) {
  if (!tavri::ms::storage::hdf5::DiskFullException::isCause(error)) return QString();
  return TavriApplication::tr("The disk that holds the project is full: the result of the task could not be saved. "
                              "The project is kept as it was last saved. Free some space on the disk before you go "
                              "on working; until then no change to the project can be saved.");
}

}  // namespace

TavriApplication::TavriApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // Before the first window makes its icons.
  IconTheme::install();
  TaskProcessor::setErrorWording(&tavriApplicationTaskErrorWording);
}

TavriApplication::~TavriApplication() = default;

void TavriApplication::setDeveloperDetails(bool on) {
  developerDetails_ = on;
}

bool TavriApplication::notify(QObject* receiver, QEvent* event) {
  // The box shows what a user can read; type, source positions and stack traces are details.
  QString text;
  QString details;
  try {
    // Every number box, the editors of table cells too, keeps what the user types.
    if (event->type() == QEvent::Show) tavriApplicationGuardNumberBox(receiver);
    return QApplication::notify(receiver, event);
  } catch (const tavri::ms::storage::hdf5::DiskFullException& e) {
    // What failed and where is for the log; the user learns what to do and what is kept.
    tavriApplicationLog.error() << "HDF5 Exception occured: " << e.what();
    text = tr("The disk that holds the project is full: the last change could not be saved. The project is "
              "kept as it was last saved. Tavri Lab will close now; free some space on the disk before you "
              "open the project again.");
  } catch (const tavri::ms::storage::hdf5::Hdf5Exception& e) {
    // The project file's errors: the file layer wraps every HDF5 failure in this one type.
    tavriApplicationLog.error() << "HDF5 Exception occured: " << e.what();
    text = tr("An error occured during the access of the dataset.\nPlease ensure that enough disk "
              "space is available for storing additional objects to the data set. It is possible "
              "that the new created objects are corrupt and not usable. In order to maintain the "
              "file integrity the application will now close.");
    // The failed operation and its paths are a developer's: behind the details button.
    if (developerDetails_) details = QString::fromStdString(e.what()) + "\r\n\r\n" + tavriApplicationStackTrace();
  } catch (const std::exception& e) {
    tavriApplicationLog.error() << "Exception occured: " << e.what();
    text = tr("An exception occured. Tavri Lab will close now.");
    if (developerDetails_) {
      const QString what = QString::fromStdString(e.what());
      const QString type = QString("\r\n\r\nType: %1\r\nMsg: ")
                               .arg(QString::fromStdString(boost::core::demangle(typeid(e).name())));
      details = text + type + what + "\r\n\r\n" + tavriApplicationStackTrace();
      text += type + ErrorText(what).getMessage();
    }
  } catch (...) {
    tavriApplicationLog.error() << "UNKNOWN Exception occured: ";
    text = tr("An exception occured. Tavri Lab will close now.");
    if (developerDetails_) details = text + QString("\r\n\r\n%1").arg(tavriApplicationStackTrace());
  }
  showErrorBox(nullptr, QMessageBox::Critical, tr("Error"), ErrorText(text, details));
  quit();
  return false;
}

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
#include "tavri/StackTrace.h"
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

}  // namespace

TavriApplication::TavriApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // Before the first window makes its icons.
  IconTheme::install();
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
  } catch (const tavri::ms::storage::hdf5::Hdf5Exception& e) {
    // The project file's errors: the file layer wraps every HDF5 failure in this one type.
    tavriApplicationLog.error() << "HDF5 Exception occured: " << e.what();
    text = tr("An error occured during the access of the dataset.\nPlease ensure that enough disk "
              "space is available for storing additional objects to the data set. It is possible "
              "that the new created objects are corrupt and not usable. In order to maintain the "
              "file integrity the application will now close.");
    if (developerDetails_) {
      const QString what = QString::fromStdString(e.what());
      const QString pattern = tr("HDF5 Exception occured (DEV): %1 \r\n\r\n%2");
      text = pattern.arg(ErrorText(what).getMessage(), QString()).trimmed();
      details = pattern.arg(what, tavriApplicationStackTrace());
    }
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

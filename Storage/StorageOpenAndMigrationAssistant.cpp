#include "Storage/StorageOpenAndMigrationAssistant.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/utils/Logger.h"

namespace {

const tavri::utils::Logger storageOpenAndMigrationAssistantLog("StorageOpenAndMigrationAssistant");

}  // namespace

std::shared_ptr<tavri::ms::IStorage> StorageOpenAndMigrationAssistant::open(const QString& path, bool,
                                                                           bool) {
  QWidget* parent = QApplication::activeWindow();
  storageOpenAndMigrationAssistantLog.info() << "Opening File: " << path.toStdString();
  try {
    return tavri::ms::storage::hdf5::HDF5Storage::open(path.toUtf8().toStdString());
  } catch (const std::exception& e) {
    storageOpenAndMigrationAssistantLog.error() << e.what();
    QMessageBox::critical(parent, QObject::tr("Error"), QString::fromUtf8(e.what()), QMessageBox::Ok);
  }
  return nullptr;
}

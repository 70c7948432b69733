/*
 * Turns a failed read into a warning and an empty dictionary, so that callers get a usable pointer
 * in either case and need not handle std::exception themselves.
 */
#include "Tagging/readStorageDictionary.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <exception>
#include <utility>

#include "tavri/utils/tagging/StorageDictionary.h"

std::shared_ptr<StorageDictionary> readStorageDictionary(std::shared_ptr<tavri::ms::IStorage> storage,
                                                         QWidget* parent) {
  try {
    return std::make_shared<StorageDictionary>(std::move(storage));
  } catch (const std::exception& e) {
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("StorageDictionary", "Tags"),
                    QCoreApplication::translate("StorageDictionary", "The tag dictionary of this project cannot be read: %1")
                        .arg(QString::fromLocal8Bit(e.what())),
                    QMessageBox::Ok, parent);
    // The message contains the exception's text, which Qt could otherwise take for markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return std::make_shared<StorageDictionary>(nullptr);
  }
}

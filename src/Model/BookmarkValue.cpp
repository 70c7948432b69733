#include "src/Model/BookmarkValue.h"

#include <QMessageBox>

#include <locale>
#include <sstream>

#include "src/Model/TavriLabModel.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/StorageObject.h"

std::string toBookmarkText(double value) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << value;
  return text.str();
}

double bookmarkTextToDouble(const std::string& text) {
  std::istringstream stream(text);
  stream.imbue(std::locale::classic());
  double value = 0;
  stream >> value;
  return stream.fail() ? 0.0 : value;
}

std::shared_ptr<tavri::ms::StorageObject> findBookmarkedObject(const TavriLabModel* model, const std::string& id,
                                                               const QString& title, const QString& failureText) {
  if (id.empty()) return nullptr;
  std::shared_ptr<tavri::ms::StorageObject> object;
  if (model && model->getStorage()) object = model->getStorage()->getObject(id);
  if (!object) QMessageBox::warning(nullptr, title, QString(failureText).replace("%0", QString::fromStdString(id)));
  return object;
}

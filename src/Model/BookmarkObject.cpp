/*
 * Finds the object a bookmark refers to by its "ID" and warns when it cannot be restored.
 * restoreBookmarkObject() joins the two steps; an empty id yields no object and no warning, as the
 * bookmark then names nothing.
 */
#include "src/Model/BookmarkObject.h"

#include <QMessageBox>

#include "Common/prompts/Prompts.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/StorageObject.h"

std::shared_ptr<tavri::ms::StorageObject> findBookmarkObject(const TavriLabModel* model,
                                                             const tavri::ms::MetaInformation& state) {
  const std::string id = state.getValue("ID");
  if (id.empty() || model == nullptr || !model->getStorage()) return nullptr;
  return model->getStorage()->getObject(id);
}

void warnMissingBookmarkObject(const QString& title, const QString& failure, const tavri::ms::MetaInformation& state) {
  const std::string id = state.getValue("ID");
  if (id.empty()) return;
  // The text is copied first because QString::replace() works in place.
  prompts().warning(nullptr, title, QString(failure).replace("%0", QString::fromStdString(id)));
}

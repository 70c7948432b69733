/*
 * Records a chosen object's id and name at construction, so that a later look-up that fails can
 * still name the object to the user.
 */
#include "src/Modules/ChosenObject.h"

#include <QCoreApplication>
#include <QString>

#include <exception>
#include <stdexcept>
#include <utility>

#include "tavri/ms/ObjectName.h"
#include "tavri/ms/StorageObject.h"

ChosenObject::ChosenObject(std::shared_ptr<tavri::ms::StorageObject> object, const std::string& shownName)
    : object_(std::move(object)) {
  // A null object leaves id and name empty, the same state as no choice.
  if (!object_) return;
  id_ = object_->getId();
  try {
    name_ = object_->getName().toString();
  } catch (const std::exception&) {
    // Deleted from the project already: its row's text is all that is left of its name.
    name_ = shownName.empty() ? id_ : shownName;
  }
}

// Uses only the recorded name, because the object itself may no longer give one.
void ChosenObject::refuse() const {
  throw std::runtime_error(QCoreApplication::translate("ChosenObject", "The chosen object %0 is no longer part of the project")
                               .arg(QString::fromStdString(name_))
                               .toStdString());
}

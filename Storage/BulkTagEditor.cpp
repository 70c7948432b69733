/*
 * Lets one list of tag check boxes edit many stored objects. setObjects() has to run first: it
 * loads the dictionary from the first object's storage, reads the tags of each object and fills
 * the list with checked and partially checked entries. accept() turns the list back into one tag
 * set per object and writes them. If no dictionary was ever loaded, accept() just closes the
 * dialog.
 */
#include "Storage/BulkTagEditor.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "Common/WindowFlags.h"
#include "Common/showErrorBox.h"
#include "Storage/StorageDictionaryAccess.h"
#include "Tagging/TagList.h"
#include "tavri/ms/StorageObject.h"
#include "tavri/utils/tagging/StorageDictionary.h"
#include "ui_BulkTagEditor.h"

BulkTagEditor::BulkTagEditor(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::BulkTagEditor>()) {
  ui_->setupUi(this);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
}

TagList& BulkTagEditor::getTagList() { return *ui_->tagList; }

BulkTagEditor::~BulkTagEditor() = default;

void BulkTagEditor::setObjects(std::vector<std::shared_ptr<tavri::ms::StorageObject>> objects) {
  objects_ = std::move(objects);
  if (objects_.empty()) return;
  dictionary_ = loadStorageDictionary(objects_.front()->getStorage(), this);
  QStringList names;
  std::set<std::int32_t> all;
  std::set<std::int32_t> common;
  bool first = true;
  for (const auto& object : objects_) {
    names << QString::fromStdString(object->getName().toString());
    const auto tags = getTagsOrNone(*dictionary_, *object);
    all.insert(tags.begin(), tags.end());
    // The first object seeds common; starting from an empty set would make each later intersection
    // empty.
    if (first) {
      common = tags;
      first = false;
    } else {
      std::set<std::int32_t> both;
      std::set_intersection(common.begin(), common.end(), tags.begin(), tags.end(), std::inserter(both, both.end()));
      common = std::move(both);
    }
  }
  std::set<std::int32_t> mixed;
  // What some but not all objects carry. Tags {1, 2, 3} and {2, 3, 4} give all = {1, 2, 3, 4},
  // common = {2, 3} and mixed = {1, 4}.
  std::set_difference(all.begin(), all.end(), common.begin(), common.end(), std::inserter(mixed, mixed.end()));
  ui_->tagList->setDictionary(dictionary_);
  ui_->tagList->setPartiallyCheckedTags(mixed);
  ui_->tagList->setCheckedTags(common);
  QString text = names.join(", ");
  if (text.size() > 40) text = text.left(40) + "...";
  ui_->objectsLabel->setText(text);
}

void BulkTagEditor::accept() {
  setFocus();  // ends a name edit still open in the list
  if (!dictionary_) {
    QDialog::accept();
    return;
  }
  try {
    const auto checked = ui_->tagList->getCheckedTags();
    const auto unchecked = ui_->tagList->getUncheckedTags();
    // Every object's tags are read before the first write: an unreadable value changes nothing.
    std::vector<std::set<std::int32_t>> newTags;
    for (const auto& object : objects_) {
      auto tags = dictionary_->getTags(*object);
      // A tag in neither list is not touched: with 1 checked, 2 unchecked and 3 partially checked,
      // an object holding {2, 3} ends with {1, 3}.
      tags.insert(checked.begin(), checked.end());
      for (std::int32_t id : unchecked) tags.erase(id);
      newTags.push_back(std::move(tags));
    }
    // newTags[k] belongs to objects_[k], as it was filled in the same order.
    for (std::size_t k = 0; k < objects_.size(); ++k) dictionary_->setTags(*objects_[k], newTags[k]);
    dictionary_->save();
  } catch (const std::exception& e) {
    // An unreadable "Tags" value or a refused write: the dialog stays open with the choice.
    showErrorBox(this, QMessageBox::Warning, tr("Edit Tags"),
                 tr("The tags cannot be saved: %1").arg(QString::fromLocal8Bit(e.what())), QMessageBox::Ok,
                 Qt::PlainText);
    return;
  }
  QDialog::accept();
}

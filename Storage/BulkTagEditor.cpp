#include "Storage/BulkTagEditor.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <iterator>
#include <set>
#include <utility>

#include "Common/WindowFlags.h"
#include "Tagging/TagList.h"
#include "Tagging/readStorageDictionary.h"
#include "tavri/ms/StorageObject.h"
#include "tavri/utils/tagging/StorageDictionary.h"

BulkTagEditor::BulkTagEditor(QWidget* parent) : QDialog(parent) {
  setObjectName("BulkTagEditor");
  setWindowTitle(tr("Edit Tags"));
  resize(313, 275);
  auto* layout = new QVBoxLayout(this);
  layout->setObjectName("verticalLayout");
  auto* row = new QHBoxLayout();
  row->setObjectName("horizontalLayout");
  auto* label = new QLabel(tr("Select tags for:"), this);
  label->setObjectName("label");
  row->addWidget(label);
  objectsLabel_ = new QLabel(tr("Objects"), this);
  objectsLabel_->setObjectName("objectsLabel");
  objectsLabel_->setTextFormat(Qt::PlainText);  // object names are shown as typed
  objectsLabel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  row->addWidget(objectsLabel_);
  layout->addLayout(row);
  tagList_ = new TagList(this);
  tagList_->setObjectName("tagList");
  tagList_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  layout->addWidget(tagList_);
  auto* buttonBox = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  buttonBox->setObjectName("buttonBox");
  connect(buttonBox, &QDialogButtonBox::accepted, this, &BulkTagEditor::accept);
  connect(buttonBox, &QDialogButtonBox::rejected, this, &BulkTagEditor::reject);
  layout->addWidget(buttonBox);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
}

BulkTagEditor::~BulkTagEditor() = default;

void BulkTagEditor::setObjects(std::vector<std::shared_ptr<tavri::ms::StorageObject>> objects) {
  objects_ = std::move(objects);
  if (objects_.empty()) return;
  dictionary_ = readStorageDictionary(objects_.front()->getStorage(), this);
  QStringList names;
  std::set<std::int32_t> all;
  std::set<std::int32_t> common;
  bool first = true;
  for (const auto& object : objects_) {
    names << QString::fromStdString(object->getName().toString());
    const auto tags = dictionary_->getTags(*object);
    all.insert(tags.begin(), tags.end());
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
  std::set_difference(all.begin(), all.end(), common.begin(), common.end(), std::inserter(mixed, mixed.end()));
  tagList_->setDictionary(dictionary_);
  tagList_->setPartiallyCheckedTags(mixed);
  tagList_->setCheckedTags(common);
  QString text = names.join(", ");
  if (text.size() > 40) text = text.left(40) + "...";
  objectsLabel_->setText(text);
}

void BulkTagEditor::accept() {
  setFocus();  // ends a name edit still open in the list
  if (dictionary_) try {
    const auto checked = tagList_->getCheckedTags();
    const auto unchecked = tagList_->getUncheckedTags();
    for (const auto& object : objects_) {
      auto tags = dictionary_->getTags(*object);
      tags.insert(checked.begin(), checked.end());
      for (std::int32_t id : unchecked) tags.erase(id);
      dictionary_->setTags(*object, tags);
    }
    dictionary_->save();
  } catch (const std::exception& e) {
    // The project refused a write: the dialog stays open, so nothing chosen is lost.
    QMessageBox box(QMessageBox::Warning, tr("Edit Tags"), tr("The tags cannot be saved: %1").arg(QString::fromLocal8Bit(e.what())),
                    QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return;
  }
  QDialog::accept();
}

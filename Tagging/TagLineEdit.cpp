#include "Tagging/TagLineEdit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QStringList>

#include <utility>

#include "tavri/utils/tagging/StorageDictionary.h"

TagLineEdit::TagLineEdit(QWidget* parent) : QWidget(parent), line_(new QLineEdit(this)) {
  setObjectName("TagLineEdit");
  auto* layout = new QHBoxLayout(this);
  layout->setObjectName("horizontalLayout");
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  line_->setReadOnly(true);
  layout->addWidget(line_);
}

TagLineEdit::~TagLineEdit() = default;

void TagLineEdit::setDictionary(std::shared_ptr<StorageDictionary> dictionary) {
  dictionary_ = std::move(dictionary);
  showTags();
}

void TagLineEdit::setSelectedTags(const std::set<std::int32_t>& tags) {
  selected_ = tags;
  showTags();
}

void TagLineEdit::showTags() {
  QStringList names;
  if (dictionary_) {
    for (const auto id : selected_) names << QString::fromStdString(dictionary_->getFilter(id).getName());
  }
  line_->setText(names.join(", "));
}

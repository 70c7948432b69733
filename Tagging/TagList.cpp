#include "Tagging/TagList.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

#include "Tagging/ListFrame.h"
#include "Tagging/findFilter.h"
#include "tavri/utils/tagging/Dictionary.h"

namespace {

std::set<std::int32_t> tagListIdsWithState(const QListWidget& list, Qt::CheckState state) {
  std::set<std::int32_t> ids;
  for (int row = 0; row < list.count(); ++row) {
    const QListWidgetItem* item = list.item(row);
    if (item->checkState() == state) ids.insert(item->data(Qt::UserRole).toInt());
  }
  return ids;
}

QListWidgetItem* tagListNewRow(const tavri::utils::tagging::Filter& tag) {
  auto* item = new QListWidgetItem(QString::fromStdString(tag.getName()));
  item->setData(Qt::UserRole, static_cast<int>(tag.getId()));
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
  item->setCheckState(Qt::Unchecked);
  return item;
}

}  // namespace

TagList::TagList(QWidget* parent) : QWidget(parent) {
  setObjectName("TagList");
  setWindowTitle(tr("Form"));
  resize(333, 136);
  auto* verticalLayout = new QVBoxLayout(this);
  verticalLayout->setObjectName("verticalLayout");
  verticalLayout->setSpacing(0);
  verticalLayout->setContentsMargins(0, 0, 0, 0);
  editButton_ = new QToolButton(this);
  editButton_->setObjectName("editButton");
  editButton_->setStyleSheet("border: none");
  editButton_->setIcon(QIcon(":/Toolbars/Plus"));
  editButton_->setText("...");
  const char* const names[4] = {"frame", "verticalLayout_2", "tagList", "horizontalLayout_2"};
  const ListFrame frame = createListFrame(this, "background-color: #FFFFFF", names, editButton_);
  frame.buttonRow->setSpacing(0);
  tagList_ = frame.list;
  tagList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tagList_->setAlternatingRowColors(true);
  tagList_->setSelectionBehavior(QAbstractItemView::SelectItems);
  tagList_->setUniformItemSizes(true);
  tagList_->setSortingEnabled(true);
  verticalLayout->addWidget(frame.frame);

  blockTimer_.setSingleShot(true);
  blockTimer_.setInterval(60);
  connect(&blockTimer_, &QTimer::timeout, this, &TagList::releaseBlock);
  QMetaObject::connectSlotsByName(this);
  connect(tagList_, &QListWidget::itemChanged, this, &TagList::selectionChanged);
}

TagList::~TagList() = default;

void TagList::setDictionary(std::shared_ptr<tavri::utils::tagging::Dictionary> dictionary) {
  const auto checked = getCheckedTags();
  tagList_->clear();
  dictionary_ = std::move(dictionary);
  if (!dictionary_) return;
  for (const auto& tag : dictionary_->getTags()) tagList_->addItem(tagListNewRow(tag));
  setCheckedTags(checked);
}

std::set<std::int32_t> TagList::getCheckedTags() const { return tagListIdsWithState(*tagList_, Qt::Checked); }

std::set<std::int32_t> TagList::getUncheckedTags() const { return tagListIdsWithState(*tagList_, Qt::Unchecked); }

void TagList::setCheckedTags(std::set<std::int32_t> ids) {
  tagList_->clearSelection();
  for (int row = 0; row < tagList_->count(); ++row) {
    QListWidgetItem* item = tagList_->item(row);
    if (ids.count(item->data(Qt::UserRole).toInt()) != 0) item->setCheckState(Qt::Checked);
  }
}

void TagList::setPartiallyCheckedTags(std::set<std::int32_t> ids) {
  for (int row = 0; row < tagList_->count(); ++row) {
    QListWidgetItem* item = tagList_->item(row);
    if (ids.count(item->data(Qt::UserRole).toInt()) == 0) continue;
    // User tristate: in this Qt only that flag lets a click cycle back to the mixed state.
    item->setFlags(item->flags() | Qt::ItemIsUserTristate);
    item->setCheckState(Qt::PartiallyChecked);
  }
}

void TagList::on_editButton_clicked() {
  // Without a dictionary there is nowhere to keep a new tag.
  if (!dictionary_) return;
  auto* item = tagListNewRow(dictionary_->addTag("New"));
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  tagList_->addItem(item);
  item->setCheckState(Qt::Checked);  // in the list, so that the change is reported
  tagList_->setCurrentItem(item);
  tagList_->editItem(item);
}

void TagList::on_tagList_itemChanged(QListWidgetItem* item) {
  if (dictionary_) {
    auto* tag = findFilter(*dictionary_, item->data(Qt::UserRole).toInt());
    if (tag) tag->setName(item->text().toStdString());
  }
  clickBlock_ = true;
  blockTimer_.start();
}

void TagList::on_tagList_itemClicked(QListWidgetItem* item) {
  if (clickBlock_ || !item) return;
  item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void TagList::releaseBlock() { clickBlock_ = false; }

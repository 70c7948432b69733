/*
 * Keeps one checkable row per tag, with the tag's id as the row's user data, so that the rows
 * themselves hold the selection and the id sets are read off them. A change of a row reaches
 * on_tagList_itemChanged, which stores the name in the dictionary and starts the click block, and
 * it is also passed on as selectionChanged. A click toggles its row only while no block is set.
 */
#include "Tagging/TagList.h"

#include <QListWidget>
#include <QToolButton>

#include <utility>

#include "Tagging/findFilter.h"
#include "tavri/utils/tagging/Dictionary.h"
#include "ui_TagList.h"

namespace {

std::set<std::int32_t> tagListIdsWithState(const QListWidget& list, Qt::CheckState state) {
  std::set<std::int32_t> ids;
  for (int row = 0; row < list.count(); ++row) {
    const QListWidgetItem* item = list.item(row);
    if (item->checkState() == state) ids.insert(item->data(Qt::UserRole).toInt());
  }
  return ids;
}

// The row is not in a list yet, so setting its data and state reports no change.
QListWidgetItem* tagListNewRow(const tavri::utils::tagging::Filter& tag) {
  auto* item = new QListWidgetItem(QString::fromStdString(tag.getName()));
  item->setData(Qt::UserRole, static_cast<int>(tag.getId()));
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
  item->setCheckState(Qt::Unchecked);
  return item;
}

}  // namespace

TagList::TagList(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TagList>()) {
  ui_->setupUi(this);
  blockTimer_.setSingleShot(true);
  blockTimer_.setInterval(60);
  connect(&blockTimer_, &QTimer::timeout, this, &TagList::releaseBlock);
  // Connected after setupUi, which binds the on_ slots by name: the dictionary has the new name
  // before listeners of selectionChanged read it.
  connect(ui_->tagList, &QListWidget::itemChanged, this, &TagList::selectionChanged);
}

TagList::~TagList() = default;

void TagList::setDictionary(std::shared_ptr<tavri::utils::tagging::Dictionary> dictionary) {
  // Read before clear() drops the rows that hold the states. Partially checked rows are not in
  // this set and come back unchecked.
  const auto checked = getCheckedTags();
  ui_->tagList->clear();
  dictionary_ = std::move(dictionary);
  if (!dictionary_) return;
  for (const auto& tag : dictionary_->getTags()) ui_->tagList->addItem(tagListNewRow(tag));
  setCheckedTags(checked);
}

std::set<std::int32_t> TagList::getCheckedTags() const { return tagListIdsWithState(*ui_->tagList, Qt::Checked); }

std::set<std::int32_t> TagList::getUncheckedTags() const { return tagListIdsWithState(*ui_->tagList, Qt::Unchecked); }

void TagList::setCheckedTags(std::set<std::int32_t> ids) {
  ui_->tagList->clearSelection();
  for (int row = 0; row < ui_->tagList->count(); ++row) {
    QListWidgetItem* item = ui_->tagList->item(row);
    // Each row whose state really changes reports it, so listeners hear one signal per newly
    // checked row, not one for the whole call.
    if (ids.count(item->data(Qt::UserRole).toInt()) != 0) item->setCheckState(Qt::Checked);
  }
}

void TagList::setPartiallyCheckedTags(std::set<std::int32_t> ids) {
  for (int row = 0; row < ui_->tagList->count(); ++row) {
    QListWidgetItem* item = ui_->tagList->item(row);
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
  // Only a row added here can be renamed; rows filled in from the dictionary lack this flag.
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  ui_->tagList->addItem(item);
  item->setCheckState(Qt::Checked);  // in the list, so that the change is reported
  ui_->tagList->setCurrentItem(item);
  ui_->tagList->editItem(item);
}

void TagList::on_tagList_itemChanged(QListWidgetItem* item) {
  if (dictionary_) {
    auto* tag = findFilter(*dictionary_, item->data(Qt::UserRole).toInt());
    if (tag) tag->setName(item->text().toStdString());
  }
  clickBlock_ = true;
  // start() on a running timer begins the interval anew, so the block ends 60 ms after the last
  // change.
  blockTimer_.start();
}

void TagList::on_tagList_itemClicked(QListWidgetItem* item) {
  if (clickBlock_ || !item) return;
  // A partially checked row becomes checked. The change made here sets the block again through
  // itemChanged.
  item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void TagList::releaseBlock() { clickBlock_ = false; }

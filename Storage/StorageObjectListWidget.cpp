/*
 * Shows stored objects in a view that can be filtered by tag, searched, sorted and checked.
 * allObjects_ keeps what the owner handed over, shownObjects_ the part that passes the tag filter;
 * both models are built over shownObjects_, and the proxy sorts and searches the one in use. A
 * change of objects runs through setObjects and updateTagList, which reloads the dictionary and
 * the filter boxes, and ends in setFilter, which fills shownObjects_ again. As setFilter rebuilds
 * only the model in use, setUseTreeModel belongs before setObjects.
 */
#include "Storage/StorageObjectListWidget.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTreeView>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>

#include <algorithm>
#include <set>
#include <utility>

#include "Common/EventInjectableTreeView.h"
#include "Common/RecursiveFilterProxyModel.h"
#include "Common/prompts/Prompts.h"
#include "Storage/StorageDictionaryAccess.h"
#include "Storage/StorageObjectItemRole.h"
#include "Storage/StorageObjectListModel.h"
#include "Storage/StorageObjectTreeModel.h"
#include "Tagging/DictionaryEditor.h"
#include "tavri/utils/tagging/StorageDictionary.h"
#include "ui_StorageObjectListWidget.h"

namespace {

// Both share the entry data of the boxes with the ids of real filters. The combo box slot catches
// -2 before setFilter; currentFilter_ holds the same number while no filter is applied.
const int kListWidgetNoFilter = -1;
const int kListWidgetManageFilters = -2;

std::string listWidgetId(const tavri::ms::StorageObjectPtr& object) { return object ? object->getId() : std::string(); }

}  // namespace

StorageObjectListWidget::StorageObjectListWidget(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::StorageObjectListWidget>()) {
  qRegisterMetaType<tavri::ms::StorageObjectPtr>("tavri::ms::StorageObjectPtr");
  qRegisterMetaType<tavri::ms::StorageObjectPtrList>("tavri::ms::StorageObjectPtrList");
  ui_->setupUi(this);
  ui_->comboBoxWidget->hide();
  // Empty until a dictionary brings tags.
  ui_->tagListWidget->hide();
  // Both models keep the address of shownObjects_, so each change of that vector needs an update
  // call before the view reads rows again.
  listModel_ = new StorageObjectListModel(&shownObjects_, true, this);
  treeModel_ = new StorageObjectTreeModel(&shownObjects_, this);
  proxy_ = new RecursiveFilterProxyModel(this);
  proxy_->setSourceModel(listModel_);
  proxy_->setFilterRole(SortKeyRole);
  proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);
  proxy_->setSortCaseSensitivity(Qt::CaseInsensitive);
  ui_->objectListView->setModel(proxy_);
  ui_->objectListView->setSortingEnabled(true);
  ui_->objectListView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  ui_->objectListView->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  ui_->objectListView->header()->setMinimumSectionSize(180);
  ui_->objectListView->sortByColumn(0, Qt::AscendingOrder);

  // setModel has just made this selection model. It stays when setUseTreeModel swaps the proxy's
  // source, because the view's own model is still the proxy.
  connect(ui_->objectListView->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { onObjectListViewCurrentChanged(current); });
  connect(proxy_, &QAbstractItemModel::dataChanged, this, &StorageObjectListWidget::onDataChanged);
}

StorageObjectListWidget::~StorageObjectListWidget() = default;

// Starts again with no filter. shownObjects_ is emptied first so that updateTagList, given no id,
// rebuilds the rows without the old objects.
void StorageObjectListWidget::setObjects(tavri::ms::StorageObjectPtrList objects) {
  allObjects_ = std::move(objects);
  shownObjects_.clear();
  updateTagList();
}

void StorageObjectListWidget::updateTagList() { updateTagList(std::string()); }

void StorageObjectListWidget::updateTagList(std::string id) {
  // Both models are refreshed here, also the one not in use, which setFilter leaves alone.
  listModel_->update(id);
  treeModel_->update(id);
  {
    // The boxes are filled quietly: the refresh ends with no filter applied, once, below.
    const QSignalBlocker comboBlocker(ui_->tagComboBox);
    const QSignalBlocker listBlocker(ui_->tagListWidget);
    ui_->tagComboBox->clear();
    ui_->tagListWidget->clear();

    dictionary_.reset();
    // The first entry that is not null decides which storage the dictionary comes from, and the
    // tags of all objects are read with it. A list of null entries has no dictionary.
    const auto first = std::find_if(allObjects_.begin(), allObjects_.end(),
                                    [](const tavri::ms::StorageObjectPtr& object) { return object != nullptr; });
    if (first != allObjects_.end()) dictionary_ = loadStorageDictionary((*first)->getStorage(), this);
    if (dictionary_) {
      // The set gives each tag one entry, in ascending order: objects tagged 7, 3 and 3, 9 give 3,
      // 7, 9.
      std::set<std::int32_t> tags;
      for (const auto& object : allObjects_) {
        if (!object) continue;
        const auto objectTags = getTagsOrNone(*dictionary_, *object);
        tags.insert(objectTags.begin(), objectTags.end());
      }
      const auto addEntry = [this](const std::string& name, int entryId) {
        auto* item = new QListWidgetItem(QString::fromStdString(name), ui_->tagListWidget);
        item->setData(Qt::UserRole, entryId);
        ui_->tagComboBox->addItem(QString::fromStdString(name), entryId);
      };
      for (const auto tag : tags) {
        const auto& filter = dictionary_->getFilter(tag);
        // An entry with id -1 would act as no filter, so such a tag gets none.
        if (filter.getId() != -1) addEntry(filter.getName(), filter.getId());
      }
      for (const auto& rule : dictionary_->getRuleFilters()) addEntry(rule.getName(), rule.getId());
    }
    // Forgets the filter in force. Otherwise, after an object is added under no filter,
    // setFilter(-1) would return early and shownObjects_ would stay empty.
    currentFilter_ = -2;
    // Counted before the extra entry goes in, so a list without tags or rules stays empty and
    // hidden.
    if (ui_->tagListWidget->count() > 0) {
      auto* noFilter = new QListWidgetItem(tr("  < No Filter >"));
      noFilter->setData(Qt::UserRole, kListWidgetNoFilter);
      ui_->tagListWidget->insertItem(0, noFilter);
      ui_->tagListWidget->setCurrentItem(noFilter);
    }
    ui_->tagListWidget->setVisible(ui_->tagListWidget->count() > 0 && showTagList_);
    ui_->tagComboBox->insertItem(0, tr("  < No Filter >"), kListWidgetNoFilter);
    // Without a dictionary there is nothing to manage.
    if (dictionary_) ui_->tagComboBox->insertItem(1, tr(" < Manage Filters... > "), kListWidgetManageFilters);
    ui_->tagComboBox->setCurrentIndex(0);
  }
  setFilter(kListWidgetNoFilter);
  ui_->objectListView->expandAll();
}

// Asking for the filter already in force does nothing. Without a dictionary any id shows the whole
// list, and currentFilterChanged is not sent.
void StorageObjectListWidget::setFilter(int id) {
  if (id == currentFilter_) return;
  currentFilter_ = id;
  if (!dictionary_) {
    // No stored object to ask for a dictionary: everything listed shows, null entries too.
    shownObjects_ = allObjects_;
    listModel_->setDictionary(nullptr);
    treeModel_->setDictionary(nullptr);
    if (useTreeModel_) {
      treeModel_->update(std::string());
    } else {
      listModel_->update(std::string());
    }
    return;
  }
  {
    const QSignalBlocker comboBlocker(ui_->tagComboBox);
    const QSignalBlocker listBlocker(ui_->tagListWidget);
    // Brings both boxes to the same entry, whichever was used. For an id the combo box lacks,
    // findData gives -1 and no entry is chosen.
    ui_->tagComboBox->setCurrentIndex(ui_->tagComboBox->findData(id));
    for (int row = 0; row < ui_->tagListWidget->count(); ++row) {
      if (ui_->tagListWidget->item(row)->data(Qt::UserRole).toInt() == id) ui_->tagListWidget->setCurrentRow(row);
    }
  }
  shownObjects_.clear();
  const auto& filter = dictionary_->getFilter(id);
  for (const auto& object : allObjects_) {
    // Null entries have no tags to test and pass every filter. Under no filter the first test
    // decides, and the looked-up filter is not asked.
    if (id == kListWidgetNoFilter || !object || filter.matches(getTagsOrNone(*dictionary_, *object))) {
      shownObjects_.push_back(object);
    }
  }
  listModel_->setDictionary(dictionary_);
  treeModel_->setDictionary(dictionary_);
  if (useTreeModel_) {
    treeModel_->update(std::string());
  } else {
    listModel_->update(std::string());
  }
  // Each change of filter returns to the first column, ascending, also after setSortOrder chose
  // another.
  proxy_->sort(0, Qt::AscendingOrder);
  ui_->objectListView->expandAll();
  Q_EMIT currentFilterChanged(id);
}

void StorageObjectListWidget::on_tagComboBox_currentIndexChanged(int index) {
  if (index == -1) return;
  const int id = ui_->tagComboBox->itemData(index).toInt();
  if (id != kListWidgetManageFilters) {
    setFilter(id);
    return;
  }
  {
    DictionaryEditor editor(this);
    editor.setDictionary(dictionary_);
    prompts().exec(editor);
  }
  // Saved whatever the dialog returned. updateTagList then loads the dictionary anew and applies
  // no filter, which also moves the combo box off the entry that opened the editor.
  dictionary_->save();
  updateTagList();
}

void StorageObjectListWidget::on_tagListWidget_currentItemChanged(QListWidgetItem* current, QListWidgetItem*) {
  if (current) setFilter(current->data(Qt::UserRole).toInt());
}

void StorageObjectListWidget::setNullptrName(QString name) { listModel_->setNullptrName(name); }

// Swapping the source resets the proxy, so the view loses its current object. Only the tree has
// levels that need an indentation.
void StorageObjectListWidget::setUseTreeModel(bool useTreeModel) {
  useTreeModel_ = useTreeModel;
  if (useTreeModel) {
    proxy_->setSourceModel(treeModel_);
    ui_->objectListView->setIndentation(20);
  } else {
    proxy_->setSourceModel(listModel_);
    ui_->objectListView->setIndentation(0);
  }
}

// The text is matched literally. Groups that come back after a search would be closed, hence
// expandAll.
void StorageObjectListWidget::setFilterString(QString filter) {
  proxy_->setFilterFixedString(filter);
  ui_->objectListView->expandAll();
}

void StorageObjectListWidget::setAlternatingRowColors(bool b) { ui_->objectListView->setAlternatingRowColors(b); }

void StorageObjectListWidget::setSortOrder(int column, Qt::SortOrder order) {
  proxy_->sort(column, order);
  Q_EMIT sortOrderChanged(column, order);
}

// Finds the source row and maps it to the proxy, which gives an invalid index when the text search
// hides the row. In the flat list, row n is shownObjects_[n] and an empty id finds the first null
// entry; in the tree, rows without an object are passed over.
QModelIndex StorageObjectListWidget::findShownObject(const std::string& id) const {
  if (!useTreeModel_) {
    for (std::size_t row = 0; row < shownObjects_.size(); ++row) {
      if (listWidgetId(shownObjects_[row]) == id) {
        return proxy_->mapFromSource(listModel_->index(static_cast<int>(row), 0));
      }
    }
    return QModelIndex();
  }
  // The tree shows objects only below their groups.
  for (int group = 0; group < treeModel_->rowCount(); ++group) {
    const QModelIndex groupIndex = treeModel_->index(group, 0);
    for (int row = 0; row < treeModel_->rowCount(groupIndex); ++row) {
      const QModelIndex index = treeModel_->index(row, 0, groupIndex);
      if (listWidgetId(treeModel_->getObject(index)) == id && treeModel_->getObject(index)) {
        return proxy_->mapFromSource(index);
      }
    }
  }
  return QModelIndex();
}

void StorageObjectListWidget::setCurrentObject(tavri::ms::StorageObjectPtr obj) { setCurrentObject(listWidgetId(obj)); }

// An id that is not among the shown objects falls back to the first row. One that only the text
// search hides gives an invalid index, which leaves no current row.
void StorageObjectListWidget::setCurrentObject(std::string id) {
  const bool shown = std::any_of(shownObjects_.begin(), shownObjects_.end(),
                                 [&id](const tavri::ms::StorageObjectPtr& object) { return listWidgetId(object) == id; });
  if (!shown) {
    setCurrentObject(size_t{0});
    return;
  }
  setCurrentObject(findShownObject(id));
}

// The number is a row in the proxy's order, not a position in shownObjects_, whose size only
// bounds it: with three objects, 2 picks the third row and 5 falls back to row 0.
void StorageObjectListWidget::setCurrentObject(size_t idx) {
  const int row = idx < shownObjects_.size() ? static_cast<int>(idx) : 0;
  setCurrentObject(proxy_->index(row, 0));
}

void StorageObjectListWidget::setCurrentObject(QModelIndex index) {
  if (index != ui_->objectListView->currentIndex()) ui_->objectListView->setCurrentIndex(index);
}

void StorageObjectListWidget::onObjectListViewCurrentChanged(QModelIndex) {
  Q_EMIT currentObjectChanged(getCurrentObject());
}

void StorageObjectListWidget::on_objectListView_clicked(QModelIndex) { Q_EMIT objectClicked(getCurrentObject()); }

void StorageObjectListWidget::on_objectListView_doubleClicked(QModelIndex) {
  const auto object = getCurrentObject();
  if (object) Q_EMIT objectDoubleClicked(object);
}

// In Qt an empty role list means that any role may have changed, so it counts as a change of the
// mark. Only the first row of the range is reported.
void StorageObjectListWidget::onDataChanged(QModelIndex a, QModelIndex, QVector<int> v) {
  if (!v.isEmpty() && !v.contains(Qt::CheckStateRole)) return;
  Q_EMIT checkStateChanged(getObject(a), a.data(Qt::CheckStateRole).toInt() == Qt::Checked);
}

// setObjects takes its list by value, so allObjects_ can be handed to it. The filter is reset even
// when the object was already listed.
void StorageObjectListWidget::addObject(tavri::ms::StorageObjectPtr object) {
  if (!containsObject(object)) allObjects_.push_back(std::move(object));
  setObjects(allObjects_);
}

void StorageObjectListWidget::removeObject(const std::string& id) {
  allObjects_.erase(std::remove_if(allObjects_.begin(), allObjects_.end(),
                                   [&id](const tavri::ms::StorageObjectPtr& object) { return listWidgetId(object) == id; }),
                    allObjects_.end());
  setObjects(allObjects_);
}

bool StorageObjectListWidget::containsObject(const tavri::ms::StorageObjectPtr& object) const {
  return std::find(allObjects_.begin(), allObjects_.end(), object) != allObjects_.end();
}

void StorageObjectListWidget::removeMissingObjects() {
  allObjects_.erase(std::remove_if(allObjects_.begin(), allObjects_.end(),
                                   [](const tavri::ms::StorageObjectPtr& object) { return object && !object->exists(); }),
                    allObjects_.end());
  setObjects(allObjects_);
}

tavri::ms::StorageObjectPtr StorageObjectListWidget::getObject(const QModelIndex& index) const {
  if (!index.isValid()) return nullptr;
  const QModelIndex source = proxy_->mapToSource(index);
  if (useTreeModel_) return treeModel_->getObject(source);
  return listModel_->getObject(source);
}

tavri::ms::StorageObjectPtr StorageObjectListWidget::getCurrentObject() const {
  return getObject(ui_->objectListView->currentIndex());
}

QModelIndex StorageObjectListWidget::getCurrentSourceIndex() const {
  return proxy_->mapToSource(ui_->objectListView->currentIndex());
}

QAbstractItemModel* StorageObjectListWidget::getActiveModel() const {
  if (useTreeModel_) return treeModel_;
  return listModel_;
}

QString StorageObjectListWidget::getCurrentToolTip() const {
  const QModelIndex source = getCurrentSourceIndex();
  if (!source.isValid() || source.row() >= static_cast<int>(shownObjects_.size())) return QString();
  return listModel_->index(source.row(), 0).data(Qt::ToolTipRole).toString();
}

tavri::ms::StorageObjectPtrList StorageObjectListWidget::getCheckedObjects() const {
  return useTreeModel_ ? treeModel_->getCheckedObjects() : listModel_->getCheckedObjects();
}

void StorageObjectListWidget::setCheckable(bool checkable) {
  listModel_->setCheckable(checkable);
  treeModel_->setCheckable(checkable);
}

// Without clearing showTagList_ the next updateTagList would show the list again. Nothing sets it
// back to true.
void StorageObjectListWidget::showTagComboBox() {
  ui_->comboBoxWidget->show();
  ui_->tagListWidget->hide();
  showTagList_ = false;
}

void StorageObjectListWidget::hideTagFilters() {
  ui_->comboBoxWidget->hide();
  ui_->tagListWidget->hide();
  showTagList_ = false;
}

void StorageObjectListWidget::setHeaderVisible(bool visible) { ui_->objectListView->setHeaderHidden(!visible); }

void StorageObjectListWidget::setItemDelegate(QAbstractItemDelegate* delegate) {
  ui_->objectListView->setItemDelegate(delegate);
}

void StorageObjectListWidget::setMaximumListHeight(int height) { ui_->objectListView->setMaximumHeight(height); }

void StorageObjectListWidget::fitToRows() {
  QTreeView* view = ui_->objectListView;
  QHeaderView* header = view->header();
  header->setMinimumSectionSize(0);
  // This call sets every column, so the stretch of column 0 has to come after it.
  header->setSectionResizeMode(QHeaderView::ResizeToContents);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Counts the top-level rows as they are now, so the objects and the header's visibility must be
  // set before. A frame of 1, a header of 24 and three rows of 20 give 2 + 24 + 60 = 86.
  int height = 2 * view->frameWidth() + (view->isHeaderHidden() ? 0 : header->sizeHint().height());
  for (int row = 0; row < view->model()->rowCount(); ++row) height += view->sizeHintForRow(row);
  view->setMinimumHeight(height);
  view->setMaximumHeight(height);
}

// Covers the parts as well, so that a click on one of them leaves the keyboard focus with the
// given widget.
void StorageObjectListWidget::setFocusProxyWidget(QWidget* widget) {
  for (QWidget* target :
       {static_cast<QWidget*>(this), static_cast<QWidget*>(ui_->objectListView),
        static_cast<QWidget*>(ui_->tagListWidget), static_cast<QWidget*>(ui_->tagComboBox), ui_->comboBoxWidget}) {
    target->setFocusProxy(widget);
  }
}

// event() is public in QObject but protected in the view; being virtual, it still runs the view's
// override. The event stays the caller's to delete.
void StorageObjectListWidget::injectViewEvent(QEvent* event) {
  // Straight to the view's own handling: sent through the application, a key the view ignores
  // (Home on the first row) would travel up to the pop-up, whose owner injects it again.
  static_cast<QObject*>(ui_->objectListView)->event(event);
}

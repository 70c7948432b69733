#pragma once

#include <QModelIndex>
#include <QString>
#include <QVector>
#include <QWidget>

#include <memory>
#include <string>

#include "Storage/StorageObjectMetaTypes.h"

class QAbstractItemDelegate;
class QEvent;
class QListWidgetItem;
class RecursiveFilterProxyModel;
class StorageDictionary;
class StorageObjectListModel;
class StorageObjectTreeModel;

namespace Ui {
class StorageObjectListWidget;
}

/// The chooser over a list of stored objects: a flat list (or a tree grouped by kind) with name
/// and date, a tag filter (a list beside the objects or a combo box above them), a text search
/// on names and ids, sorting, optional check boxes and null entries. The owner hands over the
/// objects and pushes every change; the widget does not watch the project.
class StorageObjectListWidget : public QWidget {
  Q_OBJECT

public:
  explicit StorageObjectListWidget(QWidget* parent = nullptr);
  ~StorageObjectListWidget() override;

  /// Appends the object unless that very pointer is listed, then as setObjects.
  void addObject(tavri::ms::StorageObjectPtr object);
  /// Removes every entry of that id (an empty id: the null entries), then as setObjects.
  void removeObject(const std::string& id);
  /// The very pointer is listed.
  bool containsObject(const tavri::ms::StorageObjectPtr& object) const;
  /// Drops the stored objects gone from the project; null entries stay.
  void removeMissingObjects();

  /// The object of a view index; null for the null entry, a group row or an invalid index.
  tavri::ms::StorageObjectPtr getObject(const QModelIndex& index) const;
  tavri::ms::StorageObjectPtr getCurrentObject() const;
  QModelIndex getCurrentSourceIndex() const;
  QAbstractItemModel* getActiveModel() const;
  /// The tool tip of the current row of the flat list; empty outside it.
  QString getCurrentToolTip() const;
  tavri::ms::StorageObjectPtrList getCheckedObjects() const;
  /// -2 before any filter, -1 for no filter, else the id of the tag or rule filter.
  int getFilter() const { return currentFilter_; }

  void setCheckable(bool checkable);
  void showTagComboBox();
  void hideTagFilters();
  void setHeaderVisible(bool visible);
  void setItemDelegate(QAbstractItemDelegate* delegate);
  void setMaximumListHeight(int height);
  /// Shows every row and the whole date without scrolling: the list becomes as high as its rows
  /// are now, and the name column takes the width the date leaves, its text elided when short.
  void fitToRows();
  void setFocusProxyWidget(QWidget* widget);
  /// Hands the event to the list view's own handling only: no event filter sees it and a key
  /// the view ignores goes to none of its parents.
  void injectViewEvent(QEvent* event);

Q_SIGNALS:
  void currentObjectChanged(tavri::ms::StorageObjectPtr object);
  void objectClicked(tavri::ms::StorageObjectPtr object);
  void objectDoubleClicked(tavri::ms::StorageObjectPtr object);
  void currentFilterChanged(int id);
  void sortOrderChanged(int column, Qt::SortOrder order);
  void checkStateChanged(tavri::ms::StorageObjectPtr object, bool checked);

public Q_SLOTS:
  void setObjects(tavri::ms::StorageObjectPtrList objects);
  void setCurrentObject(tavri::ms::StorageObjectPtr obj);
  void setCurrentObject(std::string id);
  void setCurrentObject(size_t idx);
  void setCurrentObject(QModelIndex index);
  void updateTagList();
  /// Refreshes the object's rows, reloads the dictionary and the tag boxes, then applies no filter.
  void updateTagList(std::string id);
  void setNullptrName(QString name);
  void setUseTreeModel(bool useTreeModel);
  void setFilter(int id);
  void setFilterString(QString filter);
  void setAlternatingRowColors(bool b);
  void setSortOrder(int column, Qt::SortOrder order);
  void on_objectListView_clicked(QModelIndex index);
  void on_objectListView_doubleClicked(QModelIndex index);
  void onObjectListViewCurrentChanged(QModelIndex index);
  void on_tagListWidget_currentItemChanged(QListWidgetItem* current, QListWidgetItem* previous);
  void on_tagComboBox_currentIndexChanged(int index);
  void onDataChanged(QModelIndex a, QModelIndex b, QVector<int> v);

private:
  /// The proxy row of the object among the shown ones, invalid when it is not shown.
  QModelIndex findShownObject(const std::string& id) const;

  std::unique_ptr<Ui::StorageObjectListWidget> ui_;
  tavri::ms::StorageObjectPtrList allObjects_;
  tavri::ms::StorageObjectPtrList shownObjects_;
  StorageObjectListModel* listModel_;
  StorageObjectTreeModel* treeModel_;
  RecursiveFilterProxyModel* proxy_;
  std::shared_ptr<StorageDictionary> dictionary_;
  int currentFilter_ = -2;
  bool useTreeModel_ = false;
  bool showTagList_ = true;
};

#pragma once

#include <QAbstractItemModel>
#include <QList>

#include "Storage/Attributes/GlobalAttribute.h"

/// A flat table over a copy of global attribute definitions: name with a colour swatch, value
/// type, and an empty third column (the settings dialog puts a delete button there).
/// The user role of every cell carries the whole definition; with it, column 0 takes a colour.
class GlobalAttributeListModel : public QAbstractItemModel {
  Q_OBJECT

public:
  GlobalAttributeListModel(const QList<GlobalAttribute>& attributes, QObject* parent);

  const QList<GlobalAttribute>& getAttributes() const { return attributes_; }
  /// Column 1 shows the type's text in the display role too.
  void setShowTypeText(bool show) { showTypeText = show; }
  /// Three columns, or two without the third.
  void setThirdColumn(bool third) { columnCount_ = third ? 3 : 2; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  /// Emits no change notification.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

private:
  QList<GlobalAttribute> attributes_;
  bool showTypeText = false;
  int columnCount_ = 3;
};

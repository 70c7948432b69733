#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Storage/Attributes/GlobalAttribute.h"
#include "Storage/Attributes/GlobalAttributeSettings.h"
#include "Storage/Attributes/ViewAttributeSync.h"

class QMimeData;

namespace tavri::ms {
class AttributeRegion;
}

/// The table of the attribute settings dialog: one row per attribute of the open project in the
/// shared column order, with name and colour, "Show Column", "Use as Region" and "Type". Edits go
/// straight to the project; names, types and colours set here also keep the user's global
/// attribute definitions, written back to the settings when the model goes.
class AttributeListModel : public QAbstractItemModel {
  Q_OBJECT

public:
  AttributeListModel(ViewAttributeSync* sync, QObject* parent);
  ~AttributeListModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  /// Check state of columns 1 and 2; edit role: column 0 renames, column 3 changes the type;
  /// Qt::UserRole + 1 on column 0 sets the colour; Qt::UserRole + 2 adopts a definition (or a name).
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QStringList mimeTypes() const override;
  /// Only a whole row (four indexes) is dragged.
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;
  Qt::DropActions supportedDropActions() const override;
  Qt::DropActions supportedDragActions() const override;

  /// Deletes the row's attribute from the project.
  void removeAttribute(const QModelIndex& index);

  /// The definitions kept so far (read at construction, written at destruction).
  const QList<GlobalAttribute>& getGlobalAttributes() const { return globalAttributes_; }

Q_SIGNALS:
  void itemDropped(QModelIndex from, QModelIndex to);

public Q_SLOTS:
  void onAddAttribute(size_t index);
  void onRemoveAttribute(size_t index);

private:
  // The record of a row; null once its attribute left the synchroniser.
  const ViewAttributeSync::AttributeInfo* recordOfRow(int row) const;
  std::string attributeId(std::size_t attributeIndex) const;
  static bool isColumnEditable(const tavri::ms::AttributeRegion& attribute, int column);
  QVariant freeDefinitions() const;
  bool rename(int row, const QString& text);
  bool changeType(int row, const QVariant& value);
  bool changeColor(int row, const QVariant& value);
  bool adopt(const QModelIndex& index, const QVariant& value);
  GlobalAttribute* findDefinition(const QString& name);
  void reloadRows();

  ViewAttributeSync* sync_;
  bool removing_ = false;
  GlobalAttributeSettings settings_;
  QList<GlobalAttribute> globalAttributes_;
  // The attribute ids of the rows as last announced, in visual order: the sync tells of a
  // removal only after its record is gone.
  std::vector<std::string> rowIds_;
};

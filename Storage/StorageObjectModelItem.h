#pragma once

#include <QColor>
#include <QFont>
#include <QModelIndex>
#include <QPixmap>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

#include "tavri/ms/StorageObject.h"

namespace tavri::ms {
class AttributeRegion;
class AttributeValueRegion;
}  // namespace tavri::ms
class StorageDictionary;

/// The row record behind the models that show stored objects: caches what a row shows of one
/// object (name, date, icon, tool tip, font, colour, check mark) and, for region trees, the
/// values of attributes as extra columns. A plain value; the owning model passes indexes and
/// roles and emits dataChanged when setData or refresh report a change.
///
/// Columns: 0 the name; with the date shown, 1 the date and attribute i in column i + 2,
/// otherwise attribute i in column i + 1.
class StorageObjectModelItem {
public:
  /// An empty record; the first refresh makes it the null entry.
  StorageObjectModelItem();
  /// Keeps both and refreshes at once.
  StorageObjectModelItem(tavri::ms::StorageObjectPtr object, std::shared_ptr<StorageDictionary> dictionary);

  // The setters below replace the field; the caller refreshes afterwards. A new object or
  // dictionary makes the tool tip unknown until it is asked for.
  void setObject(tavri::ms::StorageObjectPtr object);
  void setDictionary(std::shared_ptr<StorageDictionary> dictionary);
  void setNullptrName(const QString& name);
  void setShowDate(bool showDate);
  void setColor(const QColor& color);

  bool isChecked() const { return checked_; }
  void setChecked(bool checked) { checked_ = checked; }
  int getCheckedDescendants() const { return checkedDescendants_; }
  void addCheckedDescendants(int delta) { checkedDescendants_ += delta; }

  const tavri::ms::StorageObjectPtr& getObject() const { return object_; }

  /// The value of one cell for one role; the check state only when the index's flags offer a check box.
  QVariant data(const QModelIndex& index, int role) const;
  /// Stores an edit; true when something changed. Name edits write through the object.
  bool setData(const QModelIndex& index, const QVariant& value, int role);
  /// Re-reads the object; true when anything shown changed.
  bool refresh();

  void addAttribute(const std::shared_ptr<tavri::ms::AttributeRegion>& attribute);
  bool refreshAttribute(const tavri::ms::AttributeRegion& attribute);
  void removeAttribute(const tavri::ms::StorageObjectPtr& attribute);
  /// 1 + the attribute's position; 1 + the number of attributes when it is not shown.
  int getAttributeColumn(const tavri::ms::StorageObjectPtr& attribute) const;
  bool isValueEditable(int position) const;

private:
  int fixedColumns() const { return showDate_ ? 2 : 1; }
  /// The position of the attribute (found by id), or -1.
  int findAttribute(const std::string& id) const;
  QVariant sortKey(const QModelIndex& index) const;
  QString regionPath() const;
  /// The tool tip, built from the object's description when first asked for.
  const QString& toolTip() const;
  /// Value, type, editability and text of an attribute column for the row's object.
  struct AttributeCell {
    std::shared_ptr<tavri::ms::AttributeValueRegion> value;
    int type = 0;
    bool editable = false;
    QString text;
  };
  /// False when the row's object shows no column for the attribute.
  bool computeAttributeCell(const tavri::ms::AttributeRegion& attribute, AttributeCell& cell) const;

  tavri::ms::StorageObjectPtr object_;
  bool checked_ = false;
  int checkedDescendants_ = 0;
  QString nullptrName_;
  std::shared_ptr<StorageDictionary> dictionary_;
  QString name_;
  QString id_;
  QString type_;
  QString date_;
  QPixmap icon_;
  // Descriptions cost look-ups in the project: built when a view first asks (rows are many,
  // tool tips are read one at a time), and then kept up to date by refresh.
  mutable QString toolTip_;
  mutable bool toolTipKnown_ = false;
  QColor color_;
  QFont font_;
  bool showDate_ = true;
  std::vector<std::shared_ptr<tavri::ms::AttributeRegion>> attributes_;
  std::vector<std::shared_ptr<tavri::ms::AttributeValueRegion>> values_;
  std::vector<bool> valueEditable_;
  std::vector<QString> valueTexts_;
  std::vector<int> valueTypes_;
};

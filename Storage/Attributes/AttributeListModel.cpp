/*
 * Maps table rows to the synchroniser's attributes through a list of ids in visual order, so a row
 * is resolved by id on each access and not by its number. Edits enter through setData, which hands
 * them to the synchroniser or to a helper that changes the attribute and its global definition; a
 * successful one is announced with dataChanged. Additions and removals arrive as synchroniser
 * signals that update the id list, while a drop reorders the synchroniser first and then rebuilds
 * the list. The definitions live in memory between construction and destruction.
 */
#include "Storage/Attributes/AttributeListModel.h"

#include <QApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QSize>

#include <algorithm>
#include <exception>

#include "Common/ColorIcons.h"
#include "Common/showErrorBox.h"
#include "Storage/Attributes/ViewAttributeSync.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeRegionValueType.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"

namespace {

const char* const AttributeListModelMimeType = "application/tavri-lab-attribute-list-model";
constexpr int AttributeListModelColumns = 4;
// AttributeEditor uses the same two role numbers under its own names; a change here has to be made
// there too.
constexpr int AttributeListModelColorRole = Qt::UserRole + 1;
constexpr int AttributeListModelDefinitionsRole = Qt::UserRole + 2;

QString attributeListModelName(const tavri::ms::AttributeRegion& attribute) {
  return QString::fromStdString(attribute.getName().toString());
}

// Accepts a QColor or anything a variant can convert to one, such as a colour name; other values
// give an invalid colour.
QColor attributeListModelColor(const QVariant& value) {
  if (value.userType() == QMetaType::QColor) return value.value<QColor>();
  if (value.canConvert<QColor>()) return value.value<QColor>();
  return QColor();
}

// The model is no widget, so the active window serves as the parent of the box.
void attributeListModelShowError(const QString& text) {
  showErrorBox(QApplication::activeWindow(), QMessageBox::Critical, QObject::tr("Error"), text);
}

}  // namespace

// settings_ is declared ahead of globalAttributes_ and so is constructed before read() is called
// on it. The rows are loaded before the signals are connected, so each later signal is a change to
// a complete list.
AttributeListModel::AttributeListModel(ViewAttributeSync* sync, QObject* parent)
    : QAbstractItemModel(parent), sync_(sync), globalAttributes_(settings_.read()) {
  reloadRows();
  connect(sync_, &ViewAttributeSync::attributeAdded, this, &AttributeListModel::onAddAttribute);
  connect(sync_, &ViewAttributeSync::attributeRemoved, this, &AttributeListModel::onRemoveAttribute);
}

AttributeListModel::~AttributeListModel() { settings_.write(globalAttributes_); }

int AttributeListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rowIds_.size());
}

int AttributeListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : AttributeListModelColumns;
}

// The table is flat: a valid parent has no rows or columns, so asking for its children gives an
// invalid index. The index carries only row and column; the attribute is looked up when needed.
QModelIndex AttributeListModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || row >= rowCount(parent) || column < 0 || column >= columnCount(parent)) return QModelIndex();
  return createIndex(row, column);
}

QModelIndex AttributeListModel::parent(const QModelIndex&) const { return QModelIndex(); }

QVariant AttributeListModel::headerData(int section, Qt::Orientation, int role) const {
  if (role == Qt::DisplayRole) {
    switch (section) {
      case 0:
        return tr("Name");
      case 1:
        return tr("Show Column");
      case 2:
        return tr("Use as Region");
      case 3:
        return tr("Type");
      default:
        return QVariant();
    }
  }
  // Fitting a column to its contents also asks the header, so the name column stays at least 200
  // pixels wide.
  if (role == Qt::SizeHintRole && section == 0) return QSize(200, 24);
  return QVariant();
}

Qt::ItemFlags AttributeListModel::flags(const QModelIndex& index) const {
  // Only the area outside the items takes drops, so a dragged row lands between rows and not on
  // one.
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
  const ViewAttributeSync::AttributeInfo* record = recordOfRow(index.row());
  if (record && isColumnEditable(*record->getAttribute(), index.column())) result |= Qt::ItemIsEditable;
  if (index.column() == 1 || index.column() == 2) result |= Qt::ItemIsUserCheckable;
  return result;
}

QVariant AttributeListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  const ViewAttributeSync::AttributeInfo* record = recordOfRow(index.row());
  if (!record) return QVariant();
  const auto& attribute = *record->getAttribute();
  // The synchroniser may still hold a record whose attribute is already gone from the project;
  // such a row reads as empty.
  if (!attribute.exists() || attribute.isRemoved()) return QVariant();
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
      return column == 0 ? QVariant(attributeListModelName(attribute)) : QVariant();
    case Qt::DecorationRole:
      // A pixmap: the settings dialog finds the swatch by its size.
      if (column == 0) return createColorIcon(12, 12, QColor(QString::fromStdString(attribute.getColor()))).pixmap(12, 12);
      return QVariant();
    case Qt::EditRole:
      if (column == 0) return attributeListModelName(attribute);
      // Reading gives the type as text, whereas setData expects its number.
      if (column == 3) return QString::fromStdString(tavri::ms::attributeValueTypeToString(attribute.getValueType()));
      return QVariant();
    case Qt::ToolTipRole:
      // Only a cell that cannot be edited gets a tooltip, by the same test that flags() uses.
      if (isColumnEditable(attribute, column)) return QVariant();
      return tr("The setting \"%1\" of the attribute \"%2\" cannot be edited.")
          .arg(headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), attributeListModelName(attribute));
    case Qt::CheckStateRole:
      if (column == 1) return record->isColumnShown() ? Qt::Checked : Qt::Unchecked;
      if (column == 2) return record->isUsedAsRegion() ? Qt::Checked : Qt::Unchecked;
      return QVariant();
    case AttributeListModelColorRole:
      if (column == 0) return QColor(QString::fromStdString(attribute.getColor()));
      return QVariant();
    case AttributeListModelDefinitionsRole:
      return freeDefinitions();
    default:
      return QVariant();
  }
}

// Offers the definitions whose names no row uses yet. The comparison ignores case, so a row named
// "mass" also hides a definition "Mass", although findDefinition() tells the two apart.
QVariant AttributeListModel::freeDefinitions() const {
  QStringList names;
  for (int row = 0; row < rowCount(); ++row) names << index(row, 0).data(Qt::DisplayRole).toString();
  QVariantList free;
  for (const GlobalAttribute& definition : globalAttributes_) {
    if (!names.contains(definition.name, Qt::CaseInsensitive)) free.append(QVariant::fromValue(definition));
  }
  return free;
}

// Checks that the row still has a living attribute before calling a helper; rename, changeType and
// changeColor rely on this and use the record without a test. A false result means that this call
// emits no dataChanged.
bool AttributeListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid()) return false;
  const ViewAttributeSync::AttributeInfo* record = recordOfRow(index.row());
  if (!record || !record->getAttribute()->exists() || record->getAttribute()->isRemoved()) return false;
  bool done = false;
  switch (role) {
    case Qt::CheckStateRole: {
      bool isNumber = false;
      // Qt sends 0 for unchecked and 2 for checked; any number but 0 switches the setting on.
      const int state = value.toInt(&isNumber);
      if (!isNumber || (index.column() != 1 && index.column() != 2)) return false;
      // The synchroniser's setters take its own attribute index, which differs from the row once
      // attributes have been reordered.
      const int attributeIndex = sync_->indexOfAttribute(*record->getAttribute());
      try {
        if (index.column() == 1) {
          sync_->setShowColumn(attributeIndex, state != 0);
        } else {
          sync_->setUseAsRegion(attributeIndex, state != 0);
        }
        done = true;
      } catch (const std::exception& e) {
        attributeListModelShowError(QString::fromStdString(e.what()));
      }
      break;
    }
    case Qt::EditRole:
      if (index.column() == 0) done = rename(index.row(), value.toString());
      if (index.column() == 3) done = changeType(index.row(), value);
      break;
    case AttributeListModelColorRole:
      if (index.column() == 0) done = changeColor(index.row(), value);
      break;
    case AttributeListModelDefinitionsRole:
      // Adopting calls setData again for single cells, so those cells announce their own changes
      // before this one.
      done = adopt(index, value);
      break;
    default:
      break;
  }
  if (done) Q_EMIT dataChanged(index, index);
  return done;
}

QStringList AttributeListModel::mimeTypes() const { return {AttributeListModelMimeType}; }

// Carries just the row number as text. Null for a partial row or for cells of several rows means
// that no drag starts; the size test also ensures that first() has an element.
QMimeData* AttributeListModel::mimeData(const QModelIndexList& indexes) const {
  if (indexes.size() != AttributeListModelColumns) return nullptr;
  const int row = indexes.first().row();
  for (const QModelIndex& index : indexes) {
    if (index.row() != row) return nullptr;
  }
  auto* data = new QMimeData;
  data->setData(AttributeListModelMimeType, QByteArray::number(row));
  return data;
}

bool AttributeListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int, const QModelIndex&) {
  if (action != Qt::MoveAction || !data || !data->hasFormat(AttributeListModelMimeType)) return false;
  // The row names the gap the drop points at, and -1 stands for the space below the rows. With 4
  // rows that becomes 4, so a dragged row 1 gets target 3, the last place.
  if (row < 0) row = rowCount();
  // A payload that is no number reads as row 0.
  const int source = data->data(AttributeListModelMimeType).toInt();
  const int target = source > row ? row : row - 1;
  if (source == target || source < 0 || source >= rowCount() || target < 0 || target >= rowCount()) return false;
  // The synchroniser has to move first, because reloadRows() copies its order. A move from 1 to 3
  // also shifts the rows between, so the range runs from the smaller to the larger row, whichever
  // way the drag went.
  sync_->moveVisual(source, target);
  reloadRows();
  const QModelIndex from = index(std::min(source, target), 0);
  const QModelIndex to = index(std::max(source, target), AttributeListModelColumns - 1);
  Q_EMIT dataChanged(from, to);
  // Sent after dataChanged, so that a listener rebuilding its editors reads the new order.
  Q_EMIT itemDropped(from, to);
  return true;
}

Qt::DropActions AttributeListModel::supportedDropActions() const { return Qt::MoveAction; }

Qt::DropActions AttributeListModel::supportedDragActions() const { return Qt::MoveAction; }

// Removes the attribute from its storage, lets the synchroniser catch up, and only then takes out
// the row. An invalid index, an unknown row or an attribute without storage changes nothing.
void AttributeListModel::removeAttribute(const QModelIndex& index) {
  if (!index.isValid()) return;
  const ViewAttributeSync::AttributeInfo* record = recordOfRow(index.row());
  if (!record) return;
  const auto attribute = record->getAttribute();
  const auto storage = attribute->getStorage();
  if (!storage) return;
  // The removal is announced once it has succeeded: a failed one leaves the row as it is.
  removing_ = true;
  try {
    storage->removeObject(*attribute);
    // A removal signal from the synchroniser during this call is ignored by onRemoveAttribute
    // while removing_ is set; otherwise the row would be erased there and a second one below.
    sync_->onStorageGlobalChange();
  } catch (const std::exception& e) {
    // The flag must be lowered on this path too, or later removals made elsewhere would leave
    // their rows in the table.
    removing_ = false;
    attributeListModelShowError(QString::fromStdString(e.what()));
    return;
  }
  beginRemoveRows(QModelIndex(), index.row(), index.row());
  rowIds_.erase(rowIds_.begin() + index.row());
  endRemoveRows();
  removing_ = false;
}

// Turns the synchroniser's index into an id and appends it. An attribute missing from the visual
// order gives an empty id and adds no row.
void AttributeListModel::onAddAttribute(size_t index) {
  const auto& id = attributeId(index);
  if (id.empty()) return;
  // A new attribute has no column position yet: it is the last in the shared order.
  const int row = rowCount();
  beginInsertRows(QModelIndex(), row, row);
  rowIds_.push_back(id);
  endInsertRows();
}

// The index passed in is of no use, since its record can no longer be looked up. The row is found
// by elimination instead: the first id the synchroniser does not know is the one removed. One
// signal takes out one row, and returning at once also avoids going on with a position that the
// erase has shifted.
void AttributeListModel::onRemoveAttribute(size_t) {
  if (removing_) return;
  for (std::size_t row = 0; row < rowIds_.size(); ++row) {
    if (sync_->indexOfAttribute(rowIds_[row]) >= 0) continue;
    beginRemoveRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row));
    rowIds_.erase(rowIds_.begin() + static_cast<std::ptrdiff_t>(row));
    endRemoveRows();
    return;
  }
}

// Goes from row to id, to attribute index, to visual position, because records are fetched by
// position. With the order {2, 0, 1}, attribute index 0 is found at position 1. The record belongs
// to the synchroniser, so the pointer is for immediate use.
const ViewAttributeSync::AttributeInfo* AttributeListModel::recordOfRow(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= rowIds_.size()) return nullptr;
  const int attributeIndex = sync_->indexOfAttribute(rowIds_[row]);
  if (attributeIndex < 0) return nullptr;
  const auto order = sync_->getVisualOrder();
  const auto position = std::find(order.begin(), order.end(), static_cast<std::size_t>(attributeIndex)) - order.begin();
  return &sync_->attributeAtVisual(static_cast<int>(position));
}

// Searches the visual order for the same reason as recordOfRow; an empty string means the
// attribute is not in it.
std::string AttributeListModel::attributeId(std::size_t attributeIndex) const {
  const auto order = sync_->getVisualOrder();
  const auto position = std::find(order.begin(), order.end(), attributeIndex);
  if (position == order.end()) return std::string();
  return sync_->attributeAtVisual(static_cast<int>(position - order.begin())).getAttribute()->getId();
}

// Showing a column needs no permission from the attribute; the other three settings each depend on
// one of its flags.
bool AttributeListModel::isColumnEditable(const tavri::ms::AttributeRegion& attribute, int column) {
  switch (column) {
    case 0:
      return attribute.hasFlag(tavri::ms::NAME_EDITABLE);
    case 1:
      return true;
    case 2:
      return attribute.hasFlag(tavri::ms::REGIONABLE);
    case 3:
      return attribute.hasFlag(tavri::ms::TYPE_EDITABLE);
    default:
      return false;
  }
}

// Rejects blank text and an unchanged name. Unlike the other edits, a failure is not shown: the
// cell just keeps its old name.
bool AttributeListModel::rename(int row, const QString& text) {
  if (text.trimmed().isEmpty()) return false;
  const auto attribute = recordOfRow(row)->getAttribute();
  const QString oldName = attributeListModelName(*attribute);
  try {
    const std::string newName = sync_->makeUniqueName(tavri::ms::ObjectName(text.toStdString()));
    if (oldName == text) return false;
    attribute->setName(newName);
  } catch (const std::exception&) {
    return false;
  }
  sync_->applyToViews();
  // Read back from the attribute, because the name made unique can differ from the text typed.
  const QString newName = attributeListModelName(*attribute);
  // A definition that already has the new name is kept as it is, and the one with the old name
  // stays beside it. Only when the new name is free does the old definition take it, and when
  // neither exists a new one is added from the attribute's present colour and type.
  if (findDefinition(newName)) return true;
  if (GlobalAttribute* old = findDefinition(oldName)) {
    old->name = newName;
    return true;
  }
  globalAttributes_.append(GlobalAttribute(newName, QColor(QString::fromStdString(attribute->getColor())),
                                           static_cast<int>(attribute->getValueType())));
  return true;
}

// Accepts only a number that is among the known value types, so the cast value is not used before
// the search confirms it. Choosing the type already set counts as success, which lets adopt() go
// on to the colour.
bool AttributeListModel::changeType(int row, const QVariant& value) {
  bool isNumber = false;
  const int type = value.toInt(&isNumber);
  if (!isNumber) return false;
  const auto types = tavri::ms::getAllAttributeValueTypes();
  const auto newType = static_cast<tavri::ms::AttributeRegionValueType>(type);
  if (std::find(types.begin(), types.end(), newType) == types.end()) return false;
  const auto attribute = recordOfRow(row)->getAttribute();
  // The definition follows only a change the project took.
  try {
    if (attribute->getValueType() != newType) attribute->setValueType(newType);
  } catch (const std::exception& e) {
    attributeListModelShowError(QString::fromStdString(e.what()));
    return false;
  }
  const QString name = attributeListModelName(*attribute);
  if (GlobalAttribute* definition = findDefinition(name)) {
    definition->type = type;
  } else {
    globalAttributes_.append(GlobalAttribute(name, QColor(QString::fromStdString(attribute->getColor())), type));
  }
  return true;
}

// Updates the definition before comparing, so it takes the colour even when the attribute already
// has it and the result is false.
bool AttributeListModel::changeColor(int row, const QVariant& value) {
  const QColor color = attributeListModelColor(value);
  const auto attribute = recordOfRow(row)->getAttribute();
  const QString name = attributeListModelName(*attribute);
  if (GlobalAttribute* definition = findDefinition(name)) {
    definition->color = color;
  } else {
    globalAttributes_.append(GlobalAttribute(name, color, static_cast<int>(attribute->getValueType())));
  }
  // name() gives the form #rrggbb, such as #0000ff for blue, so any transparency is dropped.
  const std::string text = color.name().toStdString();
  if (text == attribute->getColor()) return false;
  try {
    attribute->setColor(text);
  } catch (const std::exception& e) {
    attributeListModelShowError(QString::fromStdString(e.what()));
    return false;
  }
  return true;
}

// Applies a chosen definition to the row in three edits; a value of another type is treated as a
// plain new name. The name goes first, because the type and colour steps look up the definition by
// the attribute's current name and would otherwise change the old one. A failed step ends the
// sequence, and the steps before it stay applied.
bool AttributeListModel::adopt(const QModelIndex& index, const QVariant& value) {
  if (value.userType() != qMetaTypeId<GlobalAttribute>()) return rename(index.row(), value.toString());
  const GlobalAttribute definition = value.value<GlobalAttribute>();
  if (!setData(this->index(index.row(), 0), definition.name, Qt::EditRole)) return false;
  if (!setData(this->index(index.row(), 3), definition.type, Qt::EditRole)) return false;
  return setData(this->index(index.row(), 0), definition.color, AttributeListModelColorRole);
}

// Matches the name exactly, including case. The pointer leads into the list, so it must not be
// kept across an append.
GlobalAttribute* AttributeListModel::findDefinition(const QString& name) {
  for (GlobalAttribute& definition : globalAttributes_) {
    if (definition.name == name) return &definition;
  }
  return nullptr;
}

// Sends no model signals, so it suits only the constructor, before a view is attached, and the
// drop, which announces the changed range itself and keeps the number of rows.
void AttributeListModel::reloadRows() {
  rowIds_.clear();
  for (std::size_t position = 0; position < sync_->attributeCount(); ++position) {
    rowIds_.push_back(sync_->attributeAtVisual(static_cast<int>(position)).getAttribute()->getId());
  }
}

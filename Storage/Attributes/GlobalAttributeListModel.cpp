/*
 * Presents a list of definitions as table cells and applies edits to its own copy. Reading and
 * writing choose the field by role and column, and the owner collects the result through
 * getAttributes(). Since setData() sends no signal, whoever writes has to refresh what depends on
 * the value.
 */
#include "Storage/Attributes/GlobalAttributeListModel.h"

#include <QSize>

#include <algorithm>

#include "Common/ColorIcons.h"
#include "tavri/ms/AttributeRegionValueType.h"

namespace {
// The number is cast unchecked, so it has to be one of the enumeration's values.
QString globalAttributeListModelTypeText(int type) {
  return QString::fromStdString(
      tavri::ms::attributeValueTypeToString(static_cast<tavri::ms::AttributeRegionValueType>(type)));
}
}  // namespace

GlobalAttributeListModel::GlobalAttributeListModel(const QList<GlobalAttribute>& attributes, QObject* parent)
    : QAbstractItemModel(parent), attributes_(attributes) {}

int GlobalAttributeListModel::rowCount(const QModelIndex& parent) const {
  // Only the invisible root has rows, which keeps the table flat; the same holds for the columns
  // below.
  return parent.isValid() ? 0 : attributes_.size();
}

int GlobalAttributeListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columnCount_;
}

QModelIndex GlobalAttributeListModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || row >= rowCount(parent) || column < 0 || column >= columnCount(parent)) return QModelIndex();
  return createIndex(row, column);
}

QModelIndex GlobalAttributeListModel::parent(const QModelIndex&) const { return QModelIndex(); }

QVariant GlobalAttributeListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= attributes_.size()) return QVariant();
  const GlobalAttribute& attribute = attributes_[index.row()];
  // Answered before the columns are told apart, so a click or completion in any column can fetch
  // the definition.
  if (role == Qt::UserRole) return QVariant::fromValue(attribute);
  switch (index.column()) {
    case 0:
      if (role == Qt::DisplayRole || role == Qt::EditRole) return attribute.name;
      // A pixmap, not an icon: the settings dialog finds the swatch by the pixmap's size.
      if (role == Qt::DecorationRole) return createColorIcon(12, 12, attribute.color).pixmap(12, 12);
      break;
    case 1:
      // The edit role gives the text even when the display role is silent, because
      // AttributeValueTypeComboBoxDelegate looks up its current item by that text.
      if (role == Qt::EditRole || (role == Qt::DisplayRole && showTypeText)) {
        return globalAttributeListModelTypeText(attribute.type);
      }
      break;
    default:
      break;
  }
  return QVariant();
}

QVariant GlobalAttributeListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return QVariant();
  if (role == Qt::DisplayRole) {
    if (section == 0) return tr("Name");
    if (section == 1) return tr("Type");
  }
  if (role == Qt::SizeHintRole && section == 0) return QSize(200, 24);
  return QVariant();
}

Qt::ItemFlags GlobalAttributeListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return QAbstractItemModel::flags(index);
  // The third column counts as editable too, although setData() accepts no value for it.
  return QAbstractItemModel::flags(index) | Qt::ItemIsEditable;
}

bool GlobalAttributeListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.row() >= attributes_.size()) return false;
  GlobalAttribute& attribute = attributes_[index.row()];
  if (role == Qt::EditRole && index.column() == 0) {
    attribute.name = value.toString();
    return true;
  }
  if (role == Qt::EditRole && index.column() == 1) {
    // Takes the type's number, not the text that data() returns. A value that is no number becomes
    // 0.
    attribute.type = value.toInt();
    return true;
  }
  if (role == Qt::UserRole && index.column() == 0) {
    attribute.color = value.value<QColor>();
    return true;
  }
  return false;
}

bool GlobalAttributeListModel::removeRows(int row, int count, const QModelIndex& parent) {
  if (parent.isValid()) return false;
  // Rows outside the list are skipped; only the rows that exist are announced.
  const int first = std::max(row, 0);
  // With 3 definitions, removing 5 rows from row 2 gives first 2 and last min(6, 2) = 2, so one
  // row goes.
  const int last = std::min(row + count - 1, attributes_.size() - 1);
  // A request that meets no existing row counts as done, and no removal is announced, since
  // beginRemoveRows() needs a valid range.
  if (first > last) return true;
  beginRemoveRows(parent, first, last);
  // Going backwards keeps the positions of the rows still to be removed.
  for (int i = last; i >= first; --i) attributes_.removeAt(i);
  endRemoveRows();
  return true;
}

/*
 * Presents a source's attributes as a flat, read-only table with one row per attribute, the name
 * in column 0 and the value type in column 1. The list is taken once in the constructor, and the
 * other methods answer from it.
 */
#include "Importer/SourceAttributeModel.h"

#include "tavri/ms/AttributeRegionValueType.h"

// Both source and the object its getAttributes returns are dereferenced unchecked, so neither may
// be null.
SourceAttributeModel::SourceAttributeModel(const tavri::ms::importer::Source* source, QObject* parent)
    : QAbstractItemModel(parent) {
  attributes_ = source->getAttributes()->getAttributes();
}

QModelIndex SourceAttributeModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column < 0 || row >= rowCount(parent) || column >= columnCount(parent)) return QModelIndex();
  return createIndex(row, column);
}

QModelIndex SourceAttributeModel::parent(const QModelIndex&) const { return QModelIndex(); }

int SourceAttributeModel::rowCount(const QModelIndex& parent) const {
  // The table is flat, so a valid parent has no rows; index() relies on this to refuse children.
  return parent.isValid() ? 0 : static_cast<int>(attributes_.size());
}

int SourceAttributeModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant SourceAttributeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return QVariant();
  const auto& attribute = *attributes_[static_cast<std::size_t>(index.row())];
  if (index.column() == 0) return QString::fromStdString(attribute.getName());
  return QString::fromStdString(tavri::ms::attributeValueTypeToString(attribute.getValueType()));
}

QVariant SourceAttributeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
  if (section == 0) return tr("Attribute Name");
  if (section == 1) return tr("Type");
  return QVariant();
}

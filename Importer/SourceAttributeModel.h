/*
 * Declares a two-column Qt item model that keeps its own list of attribute pointers and offers no
 * way to edit them through a view.
 */
#pragma once

#include <QAbstractItemModel>

#include <memory>
#include <vector>

#include "tavri/ms/io/AttributeRegionImport.h"
#include "tavri/ms/importer/Source.h"

/// The attributes a source will create in the imported project, by name and value type;
/// read-only.
class SourceAttributeModel : public QAbstractItemModel {
  Q_OBJECT

public:
  SourceAttributeModel(const tavri::ms::importer::Source* source, QObject* parent);

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
  // Filled once by the constructor. The row number is the position in this vector, so changing it
  // later would need the model's reset or insert signals.
  std::vector<tavri::ms::io::AttributeRegionImportPtr> attributes_;
};

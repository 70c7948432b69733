#pragma once

#include <QAbstractItemModel>
#include <QString>

#include <map>
#include <memory>
#include <vector>

#include "tavri/ms/importer/Region.h"
#include "tavri/ms/importer/Source.h"

/// The data sets of an import with their region trees, as the sources page lists them: one
/// top-level row per source, the regions below with check boxes that leave a region out of the
/// import. Shows each source's type, spectrum count and image count, and whether it was opened
/// with the preferred reader.
class ProjectTreeModel : public QAbstractItemModel {
  Q_OBJECT

public:
  /// One row; the internal pointer of every index.
  struct Node {
    tavri::ms::importer::Source* source = nullptr;
    std::shared_ptr<tavri::ms::importer::Region> region;  // null on source rows
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
  };

  explicit ProjectTreeModel(QObject* parent = nullptr);
  ~ProjectTreeModel() override;

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  /// Removing the last region of a source removes the source's row too.
  bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

  /// Appends a row for the source; a non-empty reason marks it as opened by a fallback reader.
  void addSource(tavri::ms::importer::Source* source, const QString& fallbackReason);
  void clear();
  void moveSourceUp(const QModelIndex& index);
  void moveSourceDown(const QModelIndex& index);
  /// Some child row in column 0 is checked or partially checked.
  bool hasCheckedChild(const QModelIndex& index) const;

  static Node* nodeOf(const QModelIndex& index) { return static_cast<Node*>(index.internalPointer()); }

Q_SIGNALS:
  void regionCheckStateChanged(QModelIndex index);

private:
  struct Preference {
    bool fallback = false;
    QString reason;
  };

  const std::vector<std::unique_ptr<Node>>& siblingsOf(const Node* node) const;
  int rowOf(const Node* node) const;
  QVariant checkState(const QModelIndex& index) const;
  void moveSource(const QModelIndex& index, int offset);

  std::vector<std::unique_ptr<Node>> sources_;
  std::map<const tavri::ms::importer::Source*, Preference> preference_;
};

/*
 * Presents import sources and their nested regions as a Qt item tree whose check boxes write each
 * region's ignore flag. addSource mirrors the region hierarchy in nodes once; after that the tree
 * shape comes from the nodes, while names, counts and ignore flags are read from the Source and
 * Region objects on each data call. Indexes carry node addresses, which stay the same when the
 * vectors grow or shift because the nodes are held by unique_ptr. Sources are held as raw
 * pointers, so a source must outlive its row. Structural changes run between Qt's begin and end
 * calls, which keeps attached views in step.
 */
#include "Importer/ProjectTreeModel.h"

#include <QColor>
#include <QFont>
#include <QIcon>

#include <algorithm>
#include <utility>

#include "tavri/ms/MetaInformation.h"

using tavri::ms::importer::Region;
using tavri::ms::importer::Source;

namespace {

constexpr int projectTreeModelColumns = 4;

// Recurses depth first, so the whole subtree hangs below the returned node. The parent pointer
// does not own; it stays valid because the parent node owns this one through its children vector.
std::unique_ptr<ProjectTreeModel::Node> projectTreeModelRegionNode(Source* source, const std::shared_ptr<Region>& region,
                                                                   ProjectTreeModel::Node* parent) {
  auto node = std::make_unique<ProjectTreeModel::Node>();
  node->source = source;
  node->region = region;
  node->parent = parent;
  for (const auto& child : region->getChildren()) {
    node->children.push_back(projectTreeModelRegionNode(source, child, node.get()));
  }
  return node;
}

QString projectTreeModelSourceType(const Source& source) {
  tavri::ms::MetaInformation meta = source.getMetaInformation();
  meta.setPath("");
  const std::string type = meta.getValue("Source/Description");
  return type.empty() ? QStringLiteral("Unknown") : QString::fromStdString(type);
}

}  // namespace

ProjectTreeModel::ProjectTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

ProjectTreeModel::~ProjectTreeModel() = default;

// Top-level nodes have no parent node, so their siblings are the sources themselves.
const std::vector<std::unique_ptr<ProjectTreeModel::Node>>& ProjectTreeModel::siblingsOf(const Node* node) const {
  return node->parent ? node->parent->children : sources_;
}

// Linear search by address, as nodes do not store their row and so need no renumbering after a
// removal or move. The node must still be in the tree: for one that is not, the result is the
// sibling count, which is no valid row.
int ProjectTreeModel::rowOf(const Node* node) const {
  const auto& siblings = siblingsOf(node);
  const auto found = std::find_if(siblings.begin(), siblings.end(), [node](const auto& n) { return n.get() == node; });
  return static_cast<int>(found - siblings.begin());
}

QModelIndex ProjectTreeModel::index(int row, int column, const QModelIndex& parent) const {
  // hasIndex checks row and column against rowCount and columnCount, so the unchecked vector
  // access below stays in range.
  if (!hasIndex(row, column, parent)) return QModelIndex();
  const auto& children = parent.isValid() ? nodeOf(parent)->children : sources_;
  return createIndex(row, column, children[static_cast<std::size_t>(row)].get());
}

QModelIndex ProjectTreeModel::parent(const QModelIndex& index) const {
  if (!index.isValid()) return QModelIndex();
  Node* parentNode = nodeOf(index)->parent;
  if (!parentNode) return QModelIndex();
  // Parents are reported in column 0, matching rowCount, which gives children to column 0 only.
  return createIndex(rowOf(parentNode), 0, parentNode);
}

int ProjectTreeModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<int>(sources_.size());
  if (parent.column() != 0) return 0;
  return static_cast<int>(nodeOf(parent)->children.size());
}

int ProjectTreeModel::columnCount(const QModelIndex&) const { return projectTreeModelColumns; }

// Needs a region row, as the region is dereferenced without a test; data checks this first. A
// region that is not ignored is Checked whatever its children are; only an ignored one looks below
// itself to choose between partial and unchecked.
QVariant ProjectTreeModel::checkState(const QModelIndex& index) const {
  const Node* node = nodeOf(index);
  if (!node->region->getIgnore()) return Qt::Checked;
  return hasCheckedChild(index) ? Qt::PartiallyChecked : Qt::Unchecked;
}

// Recurses through data and checkState, so a checked region at any depth counts. If a region and
// its child are ignored but the grandchild is not, the grandchild is Checked, which makes the
// child and then the region PartiallyChecked.
bool ProjectTreeModel::hasCheckedChild(const QModelIndex& index) const {
  // Any column of the row may be passed in; the children are found from column 0.
  const QModelIndex first = index.sibling(index.row(), 0);
  for (int row = 0; row < rowCount(first); ++row) {
    const QVariant state = data(this->index(row, 0, first), Qt::CheckStateRole);
    if (state == Qt::Checked || state == Qt::PartiallyChecked) return true;
  }
  return false;
}

QVariant ProjectTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  const Node* node = nodeOf(index);
  const Source* source = node->source;
  const bool isRegion = node->region != nullptr;
  const int column = index.column();
  switch (role) {
  case Qt::DisplayRole:
    if (isRegion) {
      if (column == 0) return QString::fromStdString(node->region->getName());
      // A region shows the size of its own spot list, while a source row below counts the spots
      // collected for the whole source.
      if (column == 2) return static_cast<qulonglong>(node->region->getSpots().size());
      return QVariant();
    }
    if (column == 0) return QString::fromStdString(source->getName());
    if (column == 1) return projectTreeModelSourceType(*source);
    if (column == 2) return static_cast<qulonglong>(tavri::ms::importer::collectAllSpots(*source).size());
    if (column == 3) return static_cast<qulonglong>(source->getOpticalImages().size());
    return QVariant();
  case Qt::DecorationRole:
    if (isRegion || column != 0) return QVariant();
    return QIcon(preference_.count(source) && preference_.at(source).fallback ? ":/Importer/FallbackSource"
                                                                                : ":/Importer/PreferredSource");
  case Qt::ToolTipRole: {
    if (column != 0) return QVariant();
    const auto found = preference_.find(source);
    if (found != preference_.end() && found->second.fallback) return tr("Fallback reason: ") + found->second.reason;
    return tr("Preferred");
  }
  case Qt::FontRole:
    if (isRegion && node->region->getIgnore()) {
      QFont font;
      font.setStrikeOut(true);
      return font;
    }
    return QVariant();
  case Qt::ForegroundRole:
    if (isRegion && node->region->getIgnore()) return QColor(160, 160, 160);
    return QVariant();
  case Qt::CheckStateRole:
    if (isRegion && column == 0) return checkState(index);
    return QVariant();
  case Qt::UserRole:
    // Region rows return the source they belong to. The pointer travels as void*, so the receiver
    // has to take it out as void* and cast it back to Source*.
    return QVariant::fromValue(static_cast<void*>(const_cast<Source*>(source)));
  default:
    return QVariant();
  }
}

// Source rows are refused. For a region, roles other than the check state return true without
// changing anything.
bool ProjectTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || !nodeOf(index)->region) return false;
  if (role != Qt::CheckStateRole) return true;
  Node* node = nodeOf(index);
  // Only the full Checked value clears the ignore flag; unchecked and partially checked both set
  // it.
  node->region->setIgnore(value.toInt() != Qt::Checked ? 1 : 0);
  // Sent after the flag is stored, so listeners already read the new state, but before views are
  // told to repaint.
  Q_EMIT regionCheckStateChanged(index);
  // The row, its ancestors (whose partial state may follow) and the source's count change.
  for (QModelIndex row = index.sibling(index.row(), 0); row.isValid(); row = row.parent()) {
    Q_EMIT dataChanged(row, row.sibling(row.row(), projectTreeModelColumns - 1));
  }
  return true;
}

QVariant ProjectTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
  switch (section) {
  case 0: return tr("Name");
  case 1: return tr("Type");
  case 2: return tr("#Spectra");
  case 3: return tr("Images");
  default: return QVariant();
  }
}

Qt::ItemFlags ProjectTreeModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractItemModel::flags(index);
  // Only nodes with a parent, the regions, can be checked, in the same column for which data
  // delivers a check state.
  if (index.isValid() && index.column() == 0 && nodeOf(index)->parent) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

bool ProjectTreeModel::removeRows(int row, int count, const QModelIndex& parent) {
  if (row < 0 || count < 0) return false;
  if (count == 0) return true;
  // Inclusive end, as Qt expects: row 1 with count 2 gives last 2, and the erase below takes the
  // half-open range from 1 to 3.
  const int last = row + count - 1;
  if (row >= rowCount(parent) || last >= rowCount(parent)) return false;
  auto& children = parent.isValid() ? nodeOf(parent)->children : sources_;
  beginRemoveRows(parent, row, last);
  children.erase(children.begin() + row, children.begin() + last + 1);
  endRemoveRows();
  // Applies only when the parent is a source; a nested region that loses its last child keeps its
  // row. The nested call has an invalid parent, so it goes no further.
  if (parent.isValid() && !nodeOf(parent)->parent && children.empty()) {
    removeRow(parent.row(), parent.parent());
  }
  return true;
}

void ProjectTreeModel::addSource(Source* source, const QString& fallbackReason) {
  const int row = static_cast<int>(sources_.size());
  beginInsertRows(QModelIndex(), row, row);
  auto node = std::make_unique<Node>();
  node->source = source;
  for (const auto& region : source->getRegions()) {
    node->children.push_back(projectTreeModelRegionNode(source, region, node.get()));
  }
  sources_.push_back(std::move(node));
  // Stored before endInsertRows, because views may ask for the icon and tooltip as soon as the
  // insertion is announced.
  preference_[source] = Preference{!fallbackReason.isEmpty(), fallbackReason};
  endInsertRows();
}

void ProjectTreeModel::clear() {
  beginResetModel();
  sources_.clear();
  preference_.clear();
  endResetModel();
}

// Ignores region rows and moves that would leave the list. Views see a removal followed by an
// insertion, and the local unique_ptr keeps the node and its subtree alive in between.
void ProjectTreeModel::moveSource(const QModelIndex& index, int offset) {
  if (!index.isValid() || nodeOf(index)->parent) return;
  const int from = rowOf(nodeOf(index));
  const int to = from + offset;
  if (to < 0 || to >= static_cast<int>(sources_.size())) return;
  const QModelIndex parent = index.parent();
  beginRemoveRows(parent, from, from);
  std::unique_ptr<Node> node = std::move(sources_[static_cast<std::size_t>(from)]);
  sources_.erase(sources_.begin() + from);
  endRemoveRows();
  beginInsertRows(parent, to, to);
  // The target needs no correction for the erased entry. With three sources and a move from 1 to
  // 2, the former row 2 slides to 1 and the node goes in behind it, at the end.
  sources_.insert(sources_.begin() + to, std::move(node));
  endInsertRows();
}

void ProjectTreeModel::moveSourceUp(const QModelIndex& index) { moveSource(index, -1); }

void ProjectTreeModel::moveSourceDown(const QModelIndex& index) { moveSource(index, 1); }

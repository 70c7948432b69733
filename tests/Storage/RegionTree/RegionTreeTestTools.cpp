/*
 * Turns an item model into short texts and name lists, so that a test can compare a whole tree at
 * once, and finds rows by name. The tree walks go depth first through column 0 and use only the
 * general model interface, so they serve a source model and a proxy alike. Both text functions
 * share one recursive worker.
 */
#include "tests/Storage/RegionTree/RegionTreeTestTools.h"

#include <algorithm>
#include <utility>


namespace tavri::test {

namespace {

QString regionTreeTextOf(const QAbstractItemModel& model, const QModelIndex& parent, bool checks) {
  std::vector<std::pair<QString, QString>> rows;  // name, text
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex index = model.index(row, 0, parent);
    const QString name = index.data().toString();
    QString text = name;
    if (checks) {
      const QVariant state = index.data(Qt::CheckStateRole);
      // A row without a check state gets no mark, which keeps it apart from an unchecked row with
      // "-".
      if (state.isValid()) text += state.toInt() == Qt::Checked ? "+" : state.toInt() == Qt::PartiallyChecked ? "~" : "-";
    }
    const QString below = regionTreeTextOf(model, index, checks);
    // Tumour with the child Core becomes "Tumour[Core]"; a leaf gets no brackets.
    if (!below.isEmpty()) text += "[" + below + "]";
    rows.emplace_back(name, text);
  }
  // Sorting compares names alone, so marks and children do not affect the order, and rows of equal
  // name keep the model's order.
  if (parent.isValid()) std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QStringList texts;
  for (const auto& row : rows) texts << row.second;
  return texts.join(" ");
}

}  // namespace

QString regionTreeText(const QAbstractItemModel& model, const QModelIndex& parent) {
  return regionTreeTextOf(model, parent, false);
}

QString regionTreeCheckText(const QAbstractItemModel& model, const QModelIndex& parent) {
  return regionTreeTextOf(model, parent, true);
}

QStringList regionTreeRowNames(const QAbstractItemModel& model, const QModelIndex& parent) {
  QStringList names;
  for (int row = 0; row < model.rowCount(parent); ++row) names << model.index(row, 0, parent).data().toString();
  return names;
}

QStringList regionTreeOfferedRows(const QAbstractItemModel& model, const QModelIndex& parent) {
  QStringList rows;
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex index = model.index(row, 0, parent);
    rows << (index.flags().testFlag(Qt::ItemIsEnabled) ? "" : "-") + index.data().toString();
    // The rows below a disabled row are listed too, since they may be enabled themselves.
    rows << regionTreeOfferedRows(model, index);
  }
  return rows;
}

QModelIndex regionTreeRow(const QAbstractItemModel& model, const QString& name, const QModelIndex& parent) {
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex index = model.index(row, 0, parent);
    if (index.data().toString() == name) return index;
    // A row's descendants are searched before its next sibling, which decides between rows of the
    // same name.
    const QModelIndex below = regionTreeRow(model, name, index);
    if (below.isValid()) return below;
  }
  return {};
}

std::vector<std::string> regionNames(const std::vector<ms::AbstractRegionPtr>& regions) {
  std::vector<std::string> names;
  for (const auto& region : regions) names.push_back(region->getName().toString());
  return names;
}

}  // namespace tavri::test

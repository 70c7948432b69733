// The shared item-view helpers over a tree of 10^4 objects in 100 folders, as the stored-object
// list shows a large project: one filter change of RecursiveFilterProxyModel (the object list's
// search, case-insensitive on role 259; aim below 50 ms), and ModelItemDataFilter making the
// objects of one id bold, then restoring them.
// Reference: bench/reference/item_view_helpers.py walks the same tree in plain Python.
//   build/bench/tavri_gui_bench --benchmark_filter=ItemView
//   /usr/bin/python3 bench/reference/item_view_helpers.py
#include <QFont>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

#include "Common/ModelItemDataFilter.h"
#include "Common/RecursiveFilterProxyModel.h"

namespace {

constexpr int kItemViewFolders = 100;
constexpr int kItemViewObjectsPerFolder = 100;
constexpr int kItemViewSearchRole = Qt::UserRole + 3;
constexpr int kItemViewIdRole = Qt::UserRole + 1;

// 100 folders of 100 objects; every object's id repeats every 50 objects.
void fillItemViewTree(QStandardItemModel& model) {
  for (int folder = 0; folder < kItemViewFolders; ++folder) {
    auto* folderItem = new QStandardItem(QString("Folder %1").arg(folder));
    folderItem->setData(folderItem->text(), kItemViewSearchRole);
    for (int object = 0; object < kItemViewObjectsPerFolder; ++object) {
      auto* item = new QStandardItem(QString("Region %1-%2").arg(folder).arg(object));
      item->setData(item->text(), kItemViewSearchRole);
      item->setData((folder * kItemViewObjectsPerFolder + object) % 50, kItemViewIdRole);
      folderItem->appendRow(item);
    }
    model.appendRow(folderItem);
  }
}

void ItemViewRecursiveFilterChange(benchmark::State& state) {
  QStandardItemModel model;
  fillItemViewTree(model);
  RecursiveFilterProxyModel proxy;
  proxy.setSourceModel(&model);
  proxy.setFilterRole(kItemViewSearchRole);
  proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
  const QString filters[] = {"region 7", "-13"};
  int shown = 0;
  int turn = 0;
  for (auto _ : state) {
    proxy.setFilterRegExp(filters[turn++ % 2]);
    shown = proxy.rowCount();
    benchmark::DoNotOptimize(shown);
  }
  state.counters["folders_shown"] = shown;
}
BENCHMARK(ItemViewRecursiveFilterChange)->Unit(benchmark::kMillisecond);

void ItemViewModelItemDataFilter(benchmark::State& state) {
  QStandardItemModel model;
  fillItemViewTree(model);
  QFont bold;
  bold.setWeight(75);
  for (auto _ : state) {
    // Apply to the whole tree, then put the earlier fonts back, as the object manager does.
    ModelItemDataFilter filter(nullptr, true);
    filter.setModel(&model);
    filter.setFilter(kItemViewIdRole, 7, Qt::FontRole, bold, 0);
  }
}
BENCHMARK(ItemViewModelItemDataFilter)->Unit(benchmark::kMillisecond);

}  // namespace

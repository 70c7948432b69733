// The attribute columns of region trees over 10^3 regions (ten regions below the root, 99 below
// each) with ten text attributes: a column drag in one of five registered views, re-applied to
// all of them (aim: 50 ms); and a paste of 100 regions × 5 attribute values into a region
// table (aim: 1 s). The project is written once per process into a temporary folder.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMessageBox>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QTreeView>

#include <memory>
#include <string>
#include <vector>

#include "GuiBenchProject.h"
#include "Storage/Attributes/CellClipboard.h"
#include "Storage/Attributes/ViewAttributeSync.h"
#include "Storage/RegionTree/RegionTreeModel.h"
#include "Storage/StorageObjectItemRole.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeRegionFlag.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Region.h"

namespace {

const int kAttributeBenchGroups = 10;
const int kAttributeBenchMembers = 99;
const int kAttributeBenchAttributes = 10;
const int kAttributeBenchViews = 5;
const int kAttributeBenchPasteRows = kAttributeBenchMembers + 1;
const int kAttributeBenchPasteColumns = 5;

struct AttributeBenchProject : tavri::bench::GuiBenchProject {
  tavri::ms::RegionPtr root;
};

/// Region "Group <g>" holds "Region <g>.<m>"; "Attribute <a>" is a text attribute whose values
/// each region may carry on its own (not inherited).
AttributeBenchProject& attributeBenchProject() {
  return tavri::bench::guiBenchProject<AttributeBenchProject>("attributes.tvl", 40, 25, [](AttributeBenchProject& made) {
    made.root = made.storage->getRootRegion();
    tavri::bench::addGuiBenchRegionGroups(made.root, kAttributeBenchGroups, kAttributeBenchMembers);
    for (int a = 0; a < kAttributeBenchAttributes; ++a) {
      auto attribute = made.storage->addAttributeRegion(tavri::ms::ObjectName("Attribute " + std::to_string(a)), 0);
      attribute->clearFlag(tavri::ms::INHERITABLE);
    }
  });
}

// A region tree view as every host builds it.
struct AttributeBenchView {
  explicit AttributeBenchView(const tavri::ms::RegionPtr& root) {
    model.setRootRegion(root);
    proxy.setSourceModel(&model);
    view.setModel(&proxy);
  }
  RegionTreeModel model;
  QSortFilterProxyModel proxy;
  QTreeView view;
};

void AttributeColumnDragFiveViews(benchmark::State& state) {
  auto& project = attributeBenchProject();
  ViewAttributeSync sync;
  std::vector<std::unique_ptr<AttributeBenchView>> views;
  for (int k = 0; k < kAttributeBenchViews; ++k) {
    views.push_back(std::make_unique<AttributeBenchView>(project.root));
    views.back()->view.expandToDepth(0);
    sync.addView(&views.back()->view, ByFlag, ByFlag);
  }
  sync.setStorage(project.storage);
  QHeaderView* header = views.front()->view.header();
  bool back = false;
  for (auto _ : state) {
    // Column 3 to position 1 and back, as a user drags it.
    if (back) {
      header->moveSection(1, 3);
    } else {
      header->moveSection(3, 1);
    }
    back = !back;
  }
  sync.clear();
}
BENCHMARK(AttributeColumnDragFiveViews)->Unit(benchmark::kMillisecond)->UseRealTime();

void AttributePasteHundredByFive(benchmark::State& state) {
  auto& project = attributeBenchProject();
  ViewAttributeSync sync;
  AttributeBenchView table(project.root);
  sync.addView(&table.view, AllShown, NoneShown);
  sync.setStorage(project.storage);
  table.view.expandAll();
  // The overwrite question is answered as a user answers it.
  // Any other box is a refusal: it is closed and ends the benchmark with its text.
  QTimer answerer;
  QString refusal;
  QObject::connect(&answerer, &QTimer::timeout, [&refusal] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || box->buttons().isEmpty()) return;
    if (auto* yes = box->button(QMessageBox::Yes)) {
      yes->click();
      return;
    }
    refusal = box->text();
    box->buttons().first()->click();
  });
  answerer.start(0);
  // The first five text attributes in the shown order (the project's predefined ones take no
  // typed values), moved next to each other.
  QHeaderView* header = table.view.header();
  std::vector<int> columns;
  for (int visual = 1; visual < header->count() && static_cast<int>(columns.size()) < kAttributeBenchPasteColumns;
       ++visual) {
    const int logical = header->logicalIndex(visual);
    if (table.proxy.headerData(logical, Qt::Horizontal).toString().startsWith("Attribute ")) columns.push_back(logical);
  }
  for (std::size_t k = 1; k < columns.size(); ++k) {
    header->moveSection(header->visualIndex(columns[k]), header->visualIndex(columns[0]) + static_cast<int>(k));
  }
  // The 99 members of the first group and the second group's row after them: 100 rows in the
  // shown order, by those five columns.
  const QModelIndex root = table.proxy.index(0, 0);
  const QModelIndex group = table.proxy.index(0, 0, root);
  QItemSelection block;
  for (const int column : columns) {
    block.select(table.proxy.index(0, column, group), table.proxy.index(kAttributeBenchMembers - 1, column, group));
    block.select(table.proxy.index(1, column, root), table.proxy.index(1, column, root));
  }
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QString text;
    for (int r = 0; r < kAttributeBenchPasteRows; ++r) {
      for (int c = 0; c < kAttributeBenchPasteColumns; ++c) {
        text += QString("v%1.%2.%3").arg(round).arg(r).arg(c) + (c + 1 < kAttributeBenchPasteColumns ? "\t" : "\n");
      }
    }
    QApplication::clipboard()->setText(text);
    table.view.selectionModel()->select(block, QItemSelectionModel::ClearAndSelect);
    ++round;
    state.ResumeTiming();
    CellClipboard(&table.view).paste(RegionPathRole, Qt::EditRole);
    state.PauseTiming();
    const QString first = table.proxy.index(0, columns.front(), group).data().toString();
    if (!refusal.isEmpty() || first != QString("v%1.0.0").arg(round - 1)) {
      state.SkipWithError(refusal.isEmpty() ? "the paste wrote nothing" : refusal.toStdString().c_str());
      break;
    }
    state.ResumeTiming();
  }
  sync.clear();
}
BENCHMARK(AttributePasteHundredByFive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

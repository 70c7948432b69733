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
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <memory>
#include <string>
#include <vector>

#include "Storage/Attributes/CellClipboard.h"
#include "Storage/Attributes/ViewAttributeSync.h"
#include "Storage/RegionTree/RegionTreeModel.h"
#include "Storage/StorageObjectItemRole.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeRegionFlag.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace {

const int kAttributeBenchGroups = 10;
const int kAttributeBenchMembers = 99;
const int kAttributeBenchAttributes = 10;
const int kAttributeBenchViews = 5;
const int kAttributeBenchPasteRows = kAttributeBenchMembers + 1;
const int kAttributeBenchPasteColumns = 5;

struct AttributeBenchProject {
  int argc = 1;
  char name[16] = "tavri_gui_bench";
  char* argv[1] = {name};
  std::unique_ptr<QApplication> application;
  QTemporaryDir folder;
  std::shared_ptr<tavri::ms::IStorage> storage;
  tavri::ms::RegionPtr root;
};

/// Region "Group <g>" holds "Region <g>.<m>"; "Attribute <a>" is a text attribute whose values
/// each region may carry on its own (not inherited).
AttributeBenchProject& attributeBenchProject() {
  static const std::unique_ptr<AttributeBenchProject> project = [] {
    auto owned = std::make_unique<AttributeBenchProject>();
    AttributeBenchProject& made = *owned;
    if (QApplication::instance() == nullptr) made.application = std::make_unique<QApplication>(made.argc, made.argv);
    const std::string file = made.folder.filePath("attributes.tvl").toStdString();
    tavri::test::TestProject(file).spots(40, 25).write();
    made.storage = tavri::ms::storage::hdf5::HDF5Storage::open(file);
    made.storage->setBulkChange(true);
    made.root = made.storage->getRootRegion();
    for (int g = 0; g < kAttributeBenchGroups; ++g) {
      const std::uint64_t first = static_cast<std::uint64_t>(g) * 100;
      auto group = made.root->createSubRegion("Group " + std::to_string(g), {first, first + 1});
      for (int m = 0; m < kAttributeBenchMembers; ++m) {
        group->createSubRegion("Region " + std::to_string(g) + "." + std::to_string(m),
                               {first + static_cast<std::uint64_t>(m)});
      }
    }
    for (int a = 0; a < kAttributeBenchAttributes; ++a) {
      auto attribute = made.storage->addAttributeRegion(tavri::ms::ObjectName("Attribute " + std::to_string(a)), 0);
      attribute->clearFlag(tavri::ms::INHERITABLE);
    }
    made.storage->setBulkChange(false);
    return owned;
  }();
  return *project;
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
  QTimer answerer;
  QObject::connect(&answerer, &QTimer::timeout, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    if (auto* yes = box->button(QMessageBox::Yes)) yes->click();
  });
  answerer.start(0);
  // The 99 members of the first group and the second group's row after them: 100 rows in the
  // shown order, by the first five attribute columns.
  const QModelIndex root = table.proxy.index(0, 0);
  const QModelIndex group = table.proxy.index(0, 0, root);
  QItemSelection block(table.proxy.index(0, 1, group),
                       table.proxy.index(kAttributeBenchMembers - 1, kAttributeBenchPasteColumns, group));
  block.select(table.proxy.index(1, 1, root), table.proxy.index(1, kAttributeBenchPasteColumns, root));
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
    const QString first = table.proxy.index(0, 1, group).data().toString();
    if (first != QString("v%1.0.0").arg(round - 1)) state.SkipWithError("the paste wrote nothing");
    state.ResumeTiming();
  }
  sync.clear();
}
BENCHMARK(AttributePasteHundredByFive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

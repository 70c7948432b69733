// The stored-object chooser over 10^4 objects whose tool tips list three of five inputs each:
// handing over the objects (aim: 1 s), one search keystroke and opening the combo box's pop-up
// (aim: 100 ms each). The project is written once per process into a temporary folder.
#include <benchmark/benchmark.h>
#include <boost/numeric/interval.hpp>

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

#include "GuiBenchProject.h"
#include "Storage/StorageObjectComboBox.h"
#include "Storage/StorageObjectListWidget.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/ObjectName.h"

namespace {

const int kListBenchObjects = 10000;

struct ListBenchProject : tavri::bench::GuiBenchProject {
  tavri::ms::StorageObjectPtrList objects;
};

/// Objects named "Result <k>", each made by a tool from five inputs (other results).
ListBenchProject& listBenchProject() {
  return tavri::bench::guiBenchProject<ListBenchProject>("objects.tvl", 3, 2, [](ListBenchProject& made) {
    for (int k = 0; k < kListBenchObjects; ++k) {
      auto range = made.storage->addMzRange({{100.0 + k, 101.0 + k}}, tavri::ms::ObjectName("Result " + std::to_string(k)));
      tavri::ms::MetaInformation info = range->getMetaInformation();
      info.setValue("Tool/Name", "Peak Picking");
      for (int input = 0; input < 5 && input < static_cast<int>(made.objects.size()); ++input) {
        info.setValue("Tool/Input Data/Input " + std::to_string(input), made.objects[made.objects.size() - 1 - input]->getId());
      }
      info.setValue("Tool/Parameters/Width", "0.1");
      range->setMetaInformation(info);
      made.objects.push_back(range);
    }
  });
}

void ListWidgetSetObjects(benchmark::State& state) {
  auto& project = listBenchProject();
  StorageObjectListWidget widget;
  for (auto _ : state) widget.setObjects(project.objects);
  state.SetItemsProcessed(state.iterations() * kListBenchObjects);
}
BENCHMARK(ListWidgetSetObjects)->Unit(benchmark::kMillisecond)->UseRealTime();

void ListWidgetSearchKeystroke(benchmark::State& state) {
  auto& project = listBenchProject();
  StorageObjectListWidget widget;
  widget.setObjects(project.objects);
  bool longer = false;
  for (auto _ : state) {
    widget.setFilterString(longer ? "result 12" : "result 1");
    longer = !longer;
  }
}
BENCHMARK(ListWidgetSearchKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

void ComboBoxOpenPopup(benchmark::State& state) {
  auto& project = listBenchProject();
  StorageObjectComboBox box;
  box.setObjects(project.objects, nullptr);
  box.resize(200, 26);
  box.show();
  for (auto _ : state) {
    box.showPopup();
    QApplication::processEvents();
    state.PauseTiming();
    box.getPopup()->hide();
    box.onDropDownClosed();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(ComboBoxOpenPopup)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

namespace {

// The least the rows need of the project: every object's name, as stored now.
void ListWidgetObjectNames(benchmark::State& state) {
  auto& project = listBenchProject();
  for (auto _ : state) {
    std::size_t length = 0;
    for (const auto& object : project.objects) length += object->getName().toString().size();
    benchmark::DoNotOptimize(length);
  }
  state.SetItemsProcessed(state.iterations() * kListBenchObjects);
}
BENCHMARK(ListWidgetObjectNames)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

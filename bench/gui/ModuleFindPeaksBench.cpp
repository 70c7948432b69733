// The peak finding's dialog: OK to the scheduled task over all individual spectra of 10^5 spots
// in 500 checked regions (aim: 1 s; validation, the record of the regions with their hashes,
// the peak selection and the snapshot included). The task never runs: picking every spectrum
// is not what is measured.
#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GuiBenchProject.h"
#include "benchOkToScheduledTask.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Modules/ModuleFindPeaks.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"

namespace {

constexpr std::uint64_t kModuleFindPeaksBenchRegions = 500;

tavri::bench::GuiBenchProject& moduleFindPeaksBenchProject() {
  return tavri::bench::guiBenchProject<tavri::bench::GuiBenchProject>(
      "find-peaks.tvl", 1000, 100, [](tavri::bench::GuiBenchProject& made) {
        // Region r holds the spots 200 r to 200 r + 199.
        const auto root = made.storage->getRootRegion();
        const std::uint64_t size = 100000 / kModuleFindPeaksBenchRegions;
        for (std::uint64_t r = 0; r < kModuleFindPeaksBenchRegions; ++r) {
          std::vector<std::uint64_t> spots(size);
          for (std::uint64_t k = 0; k < size; ++k) spots[k] = r * size + k;
          made.storage->addRegion(*root, tavri::ms::ObjectName("Region " + std::to_string(r)), spots,
                                  tavri::ms::PolygonSet());
        }
      });
}

void ModuleFindPeaksOkToScheduledTask(benchmark::State& state) {
  auto& project = moduleFindPeaksBenchProject();
  TavriLabModel model("Model", nullptr);
  model.setStorage(project.storage);
  model.getSpectraGroupModel().setSpectraGroup(project.storage->getSpectraGroups());
  tavri::ms::AbstractRegionPtrList regions;
  for (const auto& region : project.storage->getRegions()) regions.push_back(region);
  ModuleFindPeaks dialog(&model, nullptr);
  dialog.show();
  if (!QTest::qWaitForWindowExposed(&dialog)) {
    state.SkipWithError("the dialog did not show");
    return;
  }
  dialog.findChild<QLineEdit*>("saveNameBox")->setText("Bench");
  dialog.findChild<RegionTreeWidget*>("regionTree")->setChecked(regions);
  dialog.findChild<QCheckBox*>("keepOpenCheckBox")->setChecked(true);
  auto* ok = dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
  tavri::bench::benchOkToScheduledTask(state, *ok);
  state.counters["regions"] = static_cast<double>(regions.size());
}
BENCHMARK(ModuleFindPeaksOkToScheduledTask)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

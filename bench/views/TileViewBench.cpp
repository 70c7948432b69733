// The tile view laying out 50 ion images of 100 × 100 spots and rendering the page that
// holds all of them (8 × 7 tiles at 1280 × 800): what every new image, page or grid costs.
// Aim: no slower than VTK placing and rendering the same props itself. Reference:
// bench/reference/tile_layout.py (VTK's Python wrapping: 50 colour-mapped image actors with
// their labels removed, placed in the grid and rendered). Runs under an X server:
//   xvfb-run -a build/bench/tavri_view_bench --benchmark_filter=TileView
#include <benchmark/benchmark.h>
#include <boost/numeric/interval.hpp>

#include <QApplication>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchEnvironment.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/ViewManager/ViewItems/MzViewItem.h"
#include "src/ViewManager/ViewItems/ViewDataCache.h"
#include "src/ViewManager/Views/TileView.h"
#include "src/ViewManager/Views/TileViewControlAction.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

constexpr int kTileBenchImages = 50;
constexpr std::uint64_t kTileBenchSide = 100;

void TileViewLayout50Images(benchmark::State& state) {
  std::string pattern = (tavri::bench::benchFolder() / "tavri-tile-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  const std::filesystem::path folder = pattern;
  {
    ViewDataCache::instance().clear();
    TavriLabModel model("Model", nullptr);
    std::vector<std::vector<float>> spectra(kTileBenchSide * kTileBenchSide);
    for (std::size_t spot = 0; spot < spectra.size(); ++spot) spectra[spot] = {static_cast<float>(spot % 977 + 1)};
    std::vector<tavri::test::SpotPlace> places;
    for (std::uint64_t spot = 0; spot < spectra.size(); ++spot)
      places.push_back({0, spot % kTileBenchSide, spot / kTileBenchSide});
    model.setStorage(tavri::test::buildProjectAt((folder / "tiles.tvl").string(), {100}, spectra, places,
                                                 {tavri::ms::TransformMatrix()}));
    model.getSpectraGroupModel().setSpectraGroup(model.getStorage()->getSpectraGroups());
    auto& images = model.getSpectraGroupModel().getMzImageModels();
    TileView::ItemList items;
    for (int i = 0; i < kTileBenchImages; ++i) {
      if (static_cast<std::size_t>(i) >= images.size()) images.add();
      items.push_back(std::make_unique<MzViewItem>(images.at(i), &model, false));
      images.at(i)->setMzRange({MzImageModel::Interval(99, 101)});
    }
    {
      TileView view;
      view.resize(1280, 800);
      view.show();
      QApplication::processEvents();
      view.setItems(&items);
      view.getControlAction()->setTableLayout(7, 8);
      for (auto _ : state) view.onItemChanged();
      state.counters["tiles"] = static_cast<double>(view.getTileCount());
      view.setItems(nullptr);
    }
    items.clear();
    model.clear();
    model.setStorage(nullptr);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(TileViewLayout50Images)->Unit(benchmark::kMillisecond);

}  // namespace

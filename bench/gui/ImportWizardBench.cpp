// The import wizard's pages over long spectra: entering the binning page with 50 sources of
// 10^5 points each (aim: 1 s or less), and one step of the baseline page's peak-width slider,
// which resamples and corrects a spectrum of 10^5 points and redraws both plots (aim: 50 ms or
// less). No reference: the aims are the program's own budget.
//   build/bench/tavri_gui_bench --benchmark_filter='BinningPageEnter|BaselinePreviewStep'
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSlider>
#include <QWizard>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "bench/gui/BenchApplication.h"
#include "Importer/BaselineRemovalPage.h"
#include "Importer/BinningPage.h"
#include "Importer/ImporterModel.h"
#include "tavri/ms/algorithms/MassAxisType.h"
#include "tests/tavri/ms/importer/MemorySource.h"

namespace {

namespace importer = tavri::ms::importer;

// One spectrum of n values from first (100) to 2000 m/z described as a linear (TOF) axis: peaks on a
// slope, as a baseline removal sees them.
class ImportWizardBenchSource : public importer::test::MemorySource {
public:
  ImportWizardBenchSource(std::size_t n, double shift, double first = 100)
      : MemorySource({{0, spectrum(n, shift, first)}}), points_(n), first_(first) {
    withRegionOfAll();
  }
  importer::SourceMassAxis getMassAxisDefinition() const override {
    importer::SourceMassAxis axis(first_, 2000, points_);
    axis.type = tavri::ms::algorithms::LINEAR;
    return axis;
  }

private:
  static importer::ImportedSpectrum spectrum(std::size_t n, double shift, double first) {
    std::vector<double> mz(n);
    std::vector<float> intensities(n);
    for (std::size_t i = 0; i < n; ++i) {
      mz[i] = first + (2000 - first) * static_cast<double>(i) / static_cast<double>(n - 1);
      const double peak = std::sin((mz[i] + shift) / 3);
      intensities[i] = static_cast<float>(20 + 0.01 * mz[i] + 40 * peak * peak * peak * peak);
    }
    return importer::ImportedSpectrum(mz, intensities, "Spectrum", 0, 0, 0);
  }

  std::size_t points_;
  double first_;
};

void BinningPageEnter(benchmark::State& state) {
  static tavri::bench::BenchApplication application;
  auto model = std::make_shared<ImporterModel>();
  model->setProjectType(0);
  for (int source = 0; source < 50; ++source) {
    model->addSource(std::make_unique<ImportWizardBenchSource>(100000, 0.01 * source));
  }
  QWizard wizard;
  auto* page = new BinningPage(model, &wizard);
  wizard.setPage(2, page);
  wizard.resize(1000, 700);
  wizard.show();
  for (auto _ : state) {
    page->initializePage();
    QApplication::processEvents();
  }
}
BENCHMARK(BinningPageEnter)->Unit(benchmark::kMillisecond)->UseRealTime();

void BaselinePreviewStep(benchmark::State& state) {
  static tavri::bench::BenchApplication application;
  auto model = std::make_shared<ImporterModel>();
  model->setProjectType(0);
  model->addSource(std::make_unique<ImportWizardBenchSource>(100000, 0));
  model->addSource(std::make_unique<ImportWizardBenchSource>(100000, 1, 101));
  model->updateCommonMassAxis();  // two different axes: resampled onto the common one
  QWizard wizard;
  auto* page = new BaselineRemovalPage(model, &wizard);
  wizard.setPage(3, page);
  wizard.resize(1000, 700);
  wizard.show();
  auto* slider = page->findChild<QSlider*>("peakWidthSlider");
  int width = slider->minimum();
  for (auto _ : state) {
    width = width == 20 ? 21 : 20;
    slider->setValue(width);
    QApplication::processEvents();
  }
}
BENCHMARK(BaselinePreviewStep)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

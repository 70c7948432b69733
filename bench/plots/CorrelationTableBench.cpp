// The m/z correlation table of 50 images of 10^5 spots: 50 × 50 least-squares lines and the
// images' average-linkage clustering, as the tab computes it when the table is switched on.
// Aim: 2 s. Reference: bench/reference/correlation_table.py (NumPy's corrcoef and SciPy's
// average linkage on the same numbers).
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/tavri_plots_bench --benchmark_filter=Correlation
#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QTableView>

#include "bench/plots/PlotsBenchProject.h"
#include "src/ViewManager/Views/MzCorrelationPlot/MzCorrelationPlot.h"

namespace {

void CorrelationTable50Images(benchmark::State& state) {
  tavri::bench::PlotsBenchProject project(100000, 50);
  project.showImages(50);
  MzCorrelationPlot plot;
  plot.setModel(&project.model().getSpectraGroupModel());
  plot.computeCorrelationTable();
  for (auto _ : state) plot.computeCorrelationTable();
  auto* table = plot.findChild<QTableView*>("correlationTable");
  state.counters["rows"] = table->model()->rowCount();
}
BENCHMARK(CorrelationTable50Images)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

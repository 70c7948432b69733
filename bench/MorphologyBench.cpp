#include <benchmark/benchmark.h>

#include "FilterBenchInput.h"
#include "tavri/math/morphology/Dilatation.h"
#include "tavri/math/morphology/Erosion.h"
#include "tavri/math/morphology/Opening.h"
#include "tavri/math/morphology/WhiteTopHat.h"

namespace {

// Flat grey-scale filters on a 10^5-bin spectrum, mask widths 3, 21 and 201. "full" masks
// (all true) take the block pass whose cost per sample does not depend on the width;
// "holed" masks (one element false) take the straight scan, for comparison.
template <typename Filter>
void morphologyBenchVector(benchmark::State& state, bool holed) {
  const auto width = static_cast<std::size_t>(state.range(0));
  boost::numeric::ublas::vector<bool> mask(width, true);
  if (holed && width > 1) {
    mask(0) = false;
  }
  Filter filter;
  filter.setMask(mask);
  filterBenchRun(state, filter);
}

void BM_DilatationFull(benchmark::State& state) { morphologyBenchVector<tavri::math::morphology::Dilatation>(state, false); }
void BM_ErosionFull(benchmark::State& state) { morphologyBenchVector<tavri::math::morphology::Erosion>(state, false); }
void BM_OpeningFull(benchmark::State& state) { morphologyBenchVector<tavri::math::morphology::Opening>(state, false); }
void BM_WhiteTopHatFull(benchmark::State& state) { morphologyBenchVector<tavri::math::morphology::WhiteTopHat>(state, false); }
void BM_DilatationHoled(benchmark::State& state) { morphologyBenchVector<tavri::math::morphology::Dilatation>(state, true); }
void BM_OpeningHoled(benchmark::State& state) { morphologyBenchVector<tavri::math::morphology::Opening>(state, true); }

BENCHMARK(BM_DilatationFull)->Arg(3)->Arg(21)->Arg(201)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ErosionFull)->Arg(3)->Arg(21)->Arg(201)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_OpeningFull)->Arg(3)->Arg(21)->Arg(201)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_WhiteTopHatFull)->Arg(3)->Arg(21)->Arg(201)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DilatationHoled)->Arg(3)->Arg(21)->Arg(201)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_OpeningHoled)->Arg(3)->Arg(21)->Arg(201)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

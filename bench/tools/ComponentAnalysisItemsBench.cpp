// The component-analysis items (factory, positivity check and core) on 10^4 spectra × 10^3
// features with 10 components, beside the same factorisation called directly: seconds and the
// peak resident memory a run adds. Aim: the items within 10 % of the direct call; they add
// copies of the observation matrix (80 MB each), not work. PCA, and NMF with the items'
// settings (tolerance 1e-4, at most 500 iterations, SVD start), both without scaling.
// bench/ComponentAnalysisBench.cpp and bench/reference/component_analysis.py time the
// factorisations themselves against scikit-learn.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "bench/ResidentMemory.h"
#include "tavri/NoCallback.h"
#include "tavri/math/componentanalysis/NMF.h"
#include "tavri/math/componentanalysis/Pca.h"
#include "tavri/math/scaling/AbstractScaling.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/pipeline/AssertPositive.h"
#include "tavri/ms/pipeline/ComponentAnalysisCore.h"
#include "tavri/ms/pipeline/ComponentAnalysisFactory.h"
#include "tavri/ms/pipeline/connectPorts.h"
#include "tavri/ms/pipeline/setInputValue.h"

namespace {

namespace ca = tavri::math::componentanalysis;
using tavri::ms::pipeline::ComponentAnalysisFactory;
using tavri::ms::pipeline::connectPorts;
using tavri::ms::pipeline::setInputValue;

constexpr std::size_t kItemsBenchFeatures = 1000;
constexpr std::size_t kItemsBenchSpectra = 10000;
constexpr std::size_t kItemsBenchComponents = 10;

const tavri::math::SampleMatrix& itemsBenchData() {
  static const tavri::math::SampleMatrix data = [] {
    std::mt19937 generator(42);
    std::uniform_real_distribution<double> value(0.0, 1.0);
    tavri::math::SampleMatrix matrix(kItemsBenchFeatures, kItemsBenchSpectra);
    for (double& element : matrix.data()) element = value(generator);
    return matrix;
  }();
  return data;
}

std::shared_ptr<ca::IMatrixFactorization> itemsBenchDirectFactorization(bool nmf) {
  if (nmf) return std::make_shared<ca::NMF>(kItemsBenchComponents, 1e-4, 500, ca::SVD_INITIALIZATION);
  return std::make_shared<ca::Pca>(kItemsBenchComponents);
}

void itemsBenchMemory(benchmark::State& state, double before) {
  state.counters["peak_rss_growth_MB"] = tavri::bench::peakResidentMB() - before;
  state.counters["matrix_MB"] =
      static_cast<double>(kItemsBenchFeatures * kItemsBenchSpectra * sizeof(double)) / 1048576.0;
}

// Argument: 0 PCA, 1 NMF. Scaling (identity) and factorisation as the core does them.
void ComponentAnalysisDirect(benchmark::State& state) {
  const auto& data = itemsBenchData();
  tavri::NoCallback callback;
  double before = 0.0;
  for (auto _ : state) {
    before = tavri::bench::residentMB();
    tavri::bench::resetPeakResident();
    tavri::math::SampleMatrix scaled = data;
    tavri::math::scaling::AbstractScaling scaling;
    scaling.fit(scaled);
    scaling.scale(scaled);
    const auto factorization = itemsBenchDirectFactorization(state.range(0) != 0);
    benchmark::DoNotOptimize(factorization->factorize(scaled, callback));
  }
  itemsBenchMemory(state, before);
}
BENCHMARK(ComponentAnalysisDirect)
    ->ArgName("nmf")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime();

// The same through the factory, the positivity check and the core, connected as in a pipeline.
void ComponentAnalysisItems(benchmark::State& state) {
  const auto& data = itemsBenchData();
  tavri::NoCallback callback;
  double before = 0.0;
  for (auto _ : state) {
    before = tavri::bench::residentMB();
    tavri::bench::resetPeakResident();
    ComponentAnalysisFactory factory;
    tavri::ms::pipeline::AssertPositive positive;
    tavri::ms::pipeline::ComponentAnalysisCore core;
    tavri::ms::pipeline::InputPort<std::shared_ptr<ca::IMatrixFactorization>> result;
    connectPorts(factory.factorizationOutput_, core.factorizationInput_);
    connectPorts(factory.scalingOutput_, core.scalingInput_);
    connectPorts(positive.observationsOutput_, core.observationsInput_);
    connectPorts(core.factorizationOutput_, result);
    setInputValue(
        state.range(0) != 0 ? ComponentAnalysisFactory::Algorithm::NMF : ComponentAnalysisFactory::Algorithm::PCA,
        factory.algorithmInput_);
    setInputValue(ComponentAnalysisFactory::Scaling::NONE, factory.scalingInput_);
    setInputValue(ca::SVD_INITIALIZATION, factory.initializationInput_);
    setInputValue(static_cast<unsigned long long>(kItemsBenchComponents), factory.componentsInput_);
    setInputValue(data, positive.observationsInput_);
    setInputValue(tavri::ms::SpotList(), core.spotsInput_);
    setInputValue(std::shared_ptr<tavri::ms::IStorage>(), core.storageInput_);
    factory.run(callback);
    positive.run(callback);
    core.run(callback);
    benchmark::DoNotOptimize(result.get());
    if (!result.hasValue()) state.SkipWithError("the core pushed nothing");
  }
  itemsBenchMemory(state, before);
}
BENCHMARK(ComponentAnalysisItems)
    ->ArgName("nmf")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime();

}  // namespace

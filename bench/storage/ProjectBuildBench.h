#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace tavri::ms {
class IStorage;
class SpectraGroup;
}  // namespace tavri::ms

namespace tavri::bench {

/// The number of spectra of the projects ProjectBuild writes (TAVRI_BENCH_BUILD_SPECTRA).
std::uint64_t projectBuildSpectraCount();

/// Opens the project ProjectBuild wrote in this run, compressed when the benchmark's first
/// argument is not 0, and returns its spectra group; skips the benchmark with an error (and
/// returns an empty pointer) when there is none yet.
std::shared_ptr<ms::SpectraGroup> openBuiltProject(benchmark::State& state, std::shared_ptr<ms::IStorage>& storage);

}  // namespace tavri::bench

// One region with 10^4, 10^5 or 10^6 meta keys in a region exchange file, read back: every key
// is set into the region's record as it is read, so the read is as fast as setting one key in a
// record of many. Two shapes: plain keys ("Key 0000001"), and keys of one group
// ("Parameters/Key 0000001"), as a tool's parameters are written.
//
// The files are written once, in the writer's pretty form and order, into
// tavri-region-meta-keys/ of TAVRI_BENCH_FOLDER (the temporary folder by default), where
// bench/reference/region_meta_keys.py reads the same files:
//   build/bench/tavri_io_bench --benchmark_filter=RegionExchangeReadMetaKeys
//   /usr/bin/python3 bench/reference/region_meta_keys.py

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/BenchEnvironment.h"
#include "bench/ResidentMemory.h"
#include "tavri/ms/io/RegionImport.h"
#include "tavri/ms/io/RegionImportData.h"

namespace {

std::filesystem::path regionMetaKeysFile(std::int64_t keys, bool grouped) {
  const auto folder = tavri::bench::benchFolder() / "tavri-region-meta-keys";
  std::filesystem::create_directories(folder);
  return folder / ((grouped ? "grouped-" : "plain-") + std::to_string(keys) + ".tvx");
}

// The key of number k, zero-padded so that the file's order is the byte order the writer uses.
std::string regionMetaKeysKey(std::int64_t k, bool grouped) {
  char number[24];
  std::snprintf(number, sizeof(number), "%07lld", static_cast<long long>(k));
  return std::string(grouped ? "Parameters\\/Key " : "Key ") + number;
}

void regionMetaKeysWrite(const std::filesystem::path& file, std::int64_t keys, bool grouped) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << "{\n    \"version\": \"1\",\n    \"data\": {\n        \"regions\": [\n            {\n"
         "                \"metaInformation\": {\n"
         "                    \"name\": \"Keys\",\n";
  for (std::int64_t k = 0; k < keys; ++k) {
    out << "                    \"" << regionMetaKeysKey(k, grouped) << "\": \"" << k % 10
        << (k + 1 < keys ? "\",\n" : "\"\n");
  }
  out << "                }\n            }\n        ]\n    }\n}\n";
}

void RegionExchangeReadMetaKeys(benchmark::State& state) {
  const std::int64_t keys = state.range(0);
  const bool grouped = state.range(1) != 0;
  const auto file = regionMetaKeysFile(keys, grouped);
  if (!std::filesystem::exists(file)) regionMetaKeysWrite(file, keys, grouped);
  std::size_t read = 0;
  for (auto _ : state) {
    auto data = std::make_shared<tavri::ms::io::RegionImportData>();
    tavri::ms::io::readRegionExchangeFile(data, file.string());
    read = data->getRegions().at(0).getMetaInformation().getValues().size();
    benchmark::DoNotOptimize(read);
  }
  if (read != static_cast<std::size_t>(keys) + 1) state.SkipWithError("the region lost meta keys");
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
  state.counters["peak_rss_MB"] = tavri::bench::peakResidentMB();
}

BENCHMARK(RegionExchangeReadMetaKeys)
    ->ArgNames({"keys", "grouped"})
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace

// Reading every spectrum of an imzML data set through ImzmlSource::getSpectrum, continuous and
// processed, beside reading the same binary file raw in blocks of 1 MiB. Both run after a warm-up
// pass over the file, so both find it in the page cache.
// Target: at least ten times the 3,300-3,960 spectra/s the project builder writes, so reading
// never limits an import.
//
// The full size (10^5 spectra of 10^4 32-bit floats: 4 GB continuous, 8 GB processed) takes a
// while to generate; the default is 20,000 spectra. Choose the size with the environment
// variables TAVRI_BENCH_IMZML_SPECTRA and TAVRI_BENCH_IMZML_VALUES, for example
//   TAVRI_BENCH_IMZML_SPECTRA=100000 build/bench/tavri_importer_bench
// and the folder with TAVRI_BENCH_FOLDER (default: the system's temporary folder). The
// generated files are removed at the end.
// bench/reference/imzml_read.py reads the same layout through numpy.memmap, beside its own raw read.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchEnvironment.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/importer/imzml/ImzmlSource.h"
#include "tavri/ms/importer/imzml/MzML.h"
#include "tavri/ms/importer/imzml/parseImzmlFile.h"

namespace {

using tavri::ms::importer::imzml::ImzmlSource;
using tavri::ms::importer::imzml::MzML;

const std::uint64_t kImzmlReadSpectra = tavri::bench::benchSize("TAVRI_BENCH_IMZML_SPECTRA", 20000);
const std::uint64_t kImzmlReadValues = tavri::bench::benchSize("TAVRI_BENCH_IMZML_VALUES", 10000);

std::string imzmlReadParam(const std::string& cvRef, const std::string& accession, const std::string& name,
                           std::uint64_t value) {
  return "<cvParam cvRef=\"" + cvRef + "\" accession=\"" + accession + "\" name=\"" + name + "\" value=\"" +
         std::to_string(value) + "\"/>";
}

/// A generated imzML pair of 32-bit float arrays, written on construction and removed on
/// destruction.
class ImzmlReadData {
public:
  explicit ImzmlReadData(bool processed)
      : stem_(tavri::bench::benchFolder() / ("tavri-imzml-read-" + std::to_string(::getpid()) + (processed ? "-p" : "-c"))) {
    std::ofstream ibd(ibdPath(), std::ios::binary);
    std::ofstream xml(imzmlPath(), std::ios::binary);
    const char uuid[16] = {0x55, 0x4a, 0x27, 0x7a, 0x79, 0x52, 0x47, 0x66, 0x1a, 0x2c, 0x06, 0x2e, 0x6d, 0x78, 0x31, 0x73};
    ibd.write(uuid, sizeof(uuid));
    std::vector<float> mz(kImzmlReadValues);
    std::vector<float> intensities(kImzmlReadValues);
    for (std::uint64_t i = 0; i < kImzmlReadValues; ++i) {
      mz[i] = 100.0F + 0.1F * static_cast<float>(i);
    }
    const std::uint64_t bytes = kImzmlReadValues * sizeof(float);
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mzML version=\"1.1\">\n"
        << "<fileDescription><fileContent>"
        << "<cvParam cvRef=\"IMS\" accession=\"IMS:1000080\" name=\"universally unique identifier\" "
           "value=\"{554a277a-7952-4766-1a2c-062e6d783173}\"/>"
        << (processed ? "<cvParam cvRef=\"IMS\" accession=\"IMS:1000031\" name=\"processed\"/>"
                      : "<cvParam cvRef=\"IMS\" accession=\"IMS:1000030\" name=\"continuous\"/>")
        << "</fileContent></fileDescription>\n<referenceableParamGroupList count=\"3\">"
        << "<referenceableParamGroup id=\"mz\"><cvParam cvRef=\"MS\" accession=\"MS:1000576\" name=\"no compression\"/>"
           "<cvParam cvRef=\"MS\" accession=\"MS:1000514\" name=\"m/z array\"/>"
           "<cvParam cvRef=\"MS\" accession=\"MS:1000521\" name=\"32-bit float\"/></referenceableParamGroup>"
        << "<referenceableParamGroup id=\"int\"><cvParam cvRef=\"MS\" accession=\"MS:1000576\" name=\"no compression\"/>"
           "<cvParam cvRef=\"MS\" accession=\"MS:1000515\" name=\"intensity array\"/>"
           "<cvParam cvRef=\"MS\" accession=\"MS:1000521\" name=\"32-bit float\"/></referenceableParamGroup>"
        << "<referenceableParamGroup id=\"spectrum\">"
           "<cvParam cvRef=\"MS\" accession=\"MS:1000128\" name=\"profile spectrum\"/></referenceableParamGroup>"
        << "</referenceableParamGroupList>\n<scanSettingsList count=\"1\"><scanSettings id=\"s\">"
        << imzmlReadParam("IMS", "IMS:1000046", "pixel size x", 20)
        << imzmlReadParam("IMS", "IMS:1000047", "pixel size y", 20)
        << "</scanSettings></scanSettingsList>\n<run id=\"r\"><spectrumList count=\"" << kImzmlReadSpectra << "\">\n";
    std::uint64_t offset = 16;
    std::uint64_t mzOffset = 16;
    for (std::uint64_t k = 0; k < kImzmlReadSpectra; ++k) {
      if (processed || k == 0) {
        mzOffset = offset;
        ibd.write(reinterpret_cast<const char*>(mz.data()), static_cast<std::streamsize>(bytes));
        offset += bytes;
      }
      for (std::uint64_t i = 0; i < kImzmlReadValues; ++i) {
        intensities[i] = static_cast<float>((k + i) % 1000);
      }
      ibd.write(reinterpret_cast<const char*>(intensities.data()), static_cast<std::streamsize>(bytes));
      const auto array = [&](const char* group, std::uint64_t at) {
        xml << "<binaryDataArray encodedLength=\"0\"><referenceableParamGroupRef ref=\"" << group << "\"/>"
            << imzmlReadParam("IMS", "IMS:1000103", "external array length", kImzmlReadValues)
            << imzmlReadParam("IMS", "IMS:1000102", "external offset", at)
            << imzmlReadParam("IMS", "IMS:1000104", "external encoded length", bytes) << "</binaryDataArray>";
      };
      xml << "<spectrum id=\"Scan=" << k + 1 << "\" index=\"" << k << "\" defaultArrayLength=\"0\">"
          << "<referenceableParamGroupRef ref=\"spectrum\"/><scanList count=\"1\"><scan>"
          << imzmlReadParam("IMS", "IMS:1000050", "position x", 1 + k % 400)
          << imzmlReadParam("IMS", "IMS:1000051", "position y", 1 + k / 400)
          << "</scan></scanList><binaryDataArrayList count=\"2\">";
      array("mz", mzOffset);
      array("int", offset);
      offset += bytes;
      xml << "</binaryDataArrayList></spectrum>\n";
    }
    xml << "</spectrumList></run>\n</mzML>\n";
    ibdBytes_ = offset;
  }
  ~ImzmlReadData() {
    std::error_code ignored;
    std::filesystem::remove(imzmlPath(), ignored);
    std::filesystem::remove(ibdPath(), ignored);
  }
  ImzmlReadData(const ImzmlReadData&) = delete;
  ImzmlReadData& operator=(const ImzmlReadData&) = delete;

  std::string imzmlPath() const { return stem_.string() + ".imzML"; }
  std::string ibdPath() const { return stem_.string() + ".ibd"; }
  std::uint64_t ibdBytes() const { return ibdBytes_; }

  std::unique_ptr<ImzmlSource> open() const {
    tavri::NoCallback callback;
    MzML model(imzmlPath());
    tavri::ms::importer::imzml::parseImzmlFile(model, imzmlPath(), callback);
    return std::make_unique<ImzmlSource>(model, ibdPath(), callback);
  }

  /// Bytes read, in blocks of 1 MiB.
  std::uint64_t readRaw() const {
    const int fd = ::open(ibdPath().c_str(), O_RDONLY);
    std::vector<char> block(1 << 20);
    std::uint64_t total = 0;
    for (ssize_t got; (got = ::read(fd, block.data(), block.size())) > 0;) {
      total += static_cast<std::uint64_t>(got);
      benchmark::DoNotOptimize(block.data());
    }
    ::close(fd);
    return total;
  }

private:
  std::filesystem::path stem_;
  std::uint64_t ibdBytes_ = 0;
};

void ImzmlRead(benchmark::State& state) {
  const bool processed = state.range(0) != 0;
  const ImzmlReadData data(processed);
  const auto source = data.open();
  data.readRaw();  // warm-up: the file in the page cache for both readers
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    for (std::uint64_t k = 0; k < kImzmlReadSpectra; ++k) {
      const auto spectrum = source->getSpectrum(k);
      benchmark::DoNotOptimize(spectrum.intensities.data());
      bytes += spectrum.intensities.size() * sizeof(float) + spectrum.mzValues.size() * sizeof(float);
    }
  }
  state.counters["spectra/s"] =
      benchmark::Counter(static_cast<double>(kImzmlReadSpectra * state.iterations()), benchmark::Counter::kIsRate);
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsRate);
  state.SetLabel(processed ? "processed" : "continuous");
}

void ImzmlRawRead(benchmark::State& state) {
  const bool processed = state.range(0) != 0;
  const ImzmlReadData data(processed);
  data.readRaw();
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    bytes += data.readRaw();
  }
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsRate);
  state.SetLabel(processed ? "processed" : "continuous");
}

}  // namespace

BENCHMARK(ImzmlRead)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();
BENCHMARK(ImzmlRawRead)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

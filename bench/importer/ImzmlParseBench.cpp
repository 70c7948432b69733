// Parsing an imzML document of 10^6 spectra of 8 values. Aims: peak resident memory under 8 GB,
// and at most half the seconds of the reader that built every spectrum's element tree on the
// reading thread (37.9 s against 16.6 s on the lab machine; expat in the reference: 40.0 s).
// Reports seconds, the process's peak resident memory and the resident bytes the finished model
// holds per spectrum. The document is written once to
// $TAVRI_BENCH_FOLDER/tavri-imzml-parse-<n>.imzML (default /tmp) and kept for
// bench/reference/imzml_parse.py; TAVRI_BENCH_IMZML_SPECTRA changes n.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tavri/NoCallback.h"
#include "tavri/ms/importer/imzml/MzML.h"
#include "tavri/ms/importer/imzml/parseImzmlFile.h"

namespace {

std::uint64_t imzmlParseSpectra() {
  const char* text = std::getenv("TAVRI_BENCH_IMZML_SPECTRA");
  return text ? std::strtoull(text, nullptr, 10) : 1000000;
}

std::string imzmlParseParam(const char* cvRef, const char* accession, const char* name, std::uint64_t value) {
  return std::string("<cvParam cvRef=\"") + cvRef + "\" accession=\"" + accession + "\" name=\"" + name +
         "\" value=\"" + std::to_string(value) + "\"/>";
}

// A processed document as writers of real data sets lay it out: groups for the arrays and the
// spectrum, per spectrum its TIC, position and two arrays of 8 values.
std::string writeImzmlParseDocument(std::uint64_t spectra) {
  const char* folder = std::getenv("TAVRI_BENCH_FOLDER");
  const auto path = (std::filesystem::path(folder ? folder : "/tmp") /
                     ("tavri-imzml-parse-" + std::to_string(spectra) + ".imzML"))
                        .string();
  if (std::filesystem::exists(path)) return path;
  const auto partial = path + ".part";
  {
    std::ofstream out(partial);
    out << R"imzml(<?xml version="1.0" encoding="UTF-8"?>
<mzML xmlns="http://psi.hupo.org/ms/mzml" version="1.1">
<fileDescription><fileContent>
<cvParam cvRef="MS" accession="MS:1000579" name="MS1 spectrum"/>
<cvParam cvRef="IMS" accession="IMS:1000080" name="universally unique identifier" value="{554A27FA-79D2-4766-9A2C-862E6D78B1F3}"/>
<cvParam cvRef="IMS" accession="IMS:1000031" name="processed"/>
</fileContent></fileDescription>
<referenceableParamGroupList count="3">
<referenceableParamGroup id="mzArray"><cvParam cvRef="MS" accession="MS:1000576" name="no compression"/><cvParam cvRef="MS" accession="MS:1000514" name="m/z array"/><cvParam cvRef="MS" accession="MS:1000523" name="64-bit float"/></referenceableParamGroup>
<referenceableParamGroup id="intensityArray"><cvParam cvRef="MS" accession="MS:1000576" name="no compression"/><cvParam cvRef="MS" accession="MS:1000515" name="intensity array"/><cvParam cvRef="MS" accession="MS:1000521" name="32-bit float"/></referenceableParamGroup>
<referenceableParamGroup id="spectrum"><cvParam cvRef="MS" accession="MS:1000579" name="MS1 spectrum"/><cvParam cvRef="MS" accession="MS:1000127" name="centroid spectrum"/><cvParam cvRef="MS" accession="MS:1000130" name="positive scan"/></referenceableParamGroup>
</referenceableParamGroupList>
<scanSettingsList count="1"><scanSettings id="s"><cvParam cvRef="IMS" accession="IMS:1000046" name="pixel size (x)" value="20"/><cvParam cvRef="IMS" accession="IMS:1000047" name="pixel size y" value="20"/></scanSettings></scanSettingsList>
<run id="run"><spectrumList count=")imzml" << spectra << "\">\n";
    std::uint64_t offset = 16;
    for (std::uint64_t k = 0; k < spectra; ++k) {
      out << "<spectrum id=\"Scan=" << k + 1 << "\" index=\"" << k << "\" defaultArrayLength=\"0\">"
          << "<referenceableParamGroupRef ref=\"spectrum\"/>"
          << R"(<cvParam cvRef="MS" accession="MS:1000285" name="total ion current" value=")" << k % 977
          << "\"/>\n<scanList count=\"1\"><cvParam cvRef=\"MS\" accession=\"MS:1000795\" name=\"no combination\"/>"
          << "<scan>" << imzmlParseParam("IMS", "IMS:1000050", "position x", 1 + k % 1000)
          << imzmlParseParam("IMS", "IMS:1000051", "position y", 1 + k / 1000) << "</scan></scanList>\n"
          << "<binaryDataArrayList count=\"2\">\n";
      for (const auto& [group, width] : {std::pair<const char*, int>{"mzArray", 8}, {"intensityArray", 4}}) {
        out << "<binaryDataArray encodedLength=\"0\"><referenceableParamGroupRef ref=\"" << group << "\"/>"
            << imzmlParseParam("IMS", "IMS:1000103", "external array length", 8)
            << imzmlParseParam("IMS", "IMS:1000102", "external offset", offset)
            << imzmlParseParam("IMS", "IMS:1000104", "external encoded length", 8 * width)
            << "<binary/></binaryDataArray>\n";
        offset += 8 * width;
      }
      out << "</binaryDataArrayList></spectrum>\n";
    }
    out << "</spectrumList></run>\n</mzML>\n";
  }
  std::filesystem::rename(partial, path);
  return path;
}

double residentBytes() {
  std::ifstream statm("/proc/self/statm");
  double size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

void ImzmlParse(benchmark::State& state) {
  const auto spectra = imzmlParseSpectra();
  const auto path = writeImzmlParseDocument(spectra);
  double modelBytes = 0;
  for (auto _ : state) {
    const double before = residentBytes();
    tavri::ms::importer::imzml::MzML model("");
    tavri::NoCallback callback;
    tavri::ms::importer::imzml::parseImzmlFile(model, path, callback);
    modelBytes = residentBytes() - before;
    benchmark::DoNotOptimize(model.spectra().data());
  }
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["spectra"] = static_cast<double>(spectra);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["model_bytes_per_spectrum"] = modelBytes / static_cast<double>(spectra);
}
BENCHMARK(ImzmlParse)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

/*
 * Writes a synthetic imzML data set for the import benchmarks and opens it as an import source.
 * The ImzmlBenchData constructor writes the XML and the binary file in one pass, keeping a running
 * byte offset that ties each XML entry to its array. The files then stay on disk for the object's
 * lifetime, to be imported through open() or by path, or read plainly through readRaw(). openImzml
 * also works alone, on a pair that was generated elsewhere.
 */
#pragma once

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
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

namespace tavri::bench {

// The strings go into the XML unescaped, so they must hold no quotes, ampersands or angle
// brackets.
inline std::string imzmlBenchParam(const std::string& cvRef, const std::string& accession, const std::string& name,
                           std::uint64_t value) {
  return "<cvParam cvRef=\"" + cvRef + "\" accession=\"" + accession + "\" name=\"" + name + "\" value=\"" +
         std::to_string(value) + "\"/>";
}

/// The import source of an imzML pair as the import makes it: the document parsed, the binary
/// file checked, a declared digest taken beside the spectra's read (and checked at the import's end).
inline std::unique_ptr<ms::importer::imzml::ImzmlSource> openImzml(const std::string& imzml, const std::string& ibd) {
  // The callback and the model are locals that end with this call, so the returned source must not
  // depend on either afterwards.
  NoCallback callback;
  ms::importer::imzml::MzML model(imzml);
  ms::importer::imzml::parseImzmlFile(model, imzml, callback);
  return std::make_unique<ms::importer::imzml::ImzmlSource>(model, ibd, callback,
                                                            ms::importer::imzml::ImzmlSource::DigestCheck::BesideTheRead);
}

/// A generated imzML pair of 32-bit float arrays, continuous or processed, written on
/// construction into the benchmark folder and removed on destruction. Spectrum k lies at pixel
/// (1 + k mod 400, 1 + k div 400); its intensities are (k + i) mod 1000; no total ion currents.
class ImzmlBenchData {
public:
  // Both paths derive from stem_, which is therefore set before the body runs. The process id
  // keeps parallel runs apart; within a process, two live objects need a different name or mode,
  // or they would share files. The streams are locals, so both files are flushed and closed before
  // a caller can open them.
  ImzmlBenchData(bool processed, std::uint64_t spectra, std::uint64_t values, const std::string& name)
      : stem_(benchFolder() / ("tavri-" + name + "-" + std::to_string(::getpid()) + (processed ? "-p" : "-c"))) {
    std::ofstream ibd(ibdPath(), std::ios::binary);
    std::ofstream xml(imzmlPath(), std::ios::binary);
    // The same UUID stands as text in the XML below; change both together.
    const char uuid[16] = {0x55, 0x4a, 0x27, 0x7a, 0x79, 0x52, 0x47, 0x66, 0x1a, 0x2c, 0x06, 0x2e, 0x6d, 0x78, 0x31, 0x73};
    ibd.write(uuid, sizeof(uuid));
    std::vector<float> mz(values);
    std::vector<float> intensities(values);
    for (std::uint64_t i = 0; i < values; ++i) {
      // Computed in float on purpose: importRunAxis repeats this expression and widens the result,
      // so a change here alone would shift the project's axis away from the data.
      mz[i] = 100.0F + 0.1F * static_cast<float>(i);
    }
    const std::uint64_t bytes = values * sizeof(float);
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
        << imzmlBenchParam("IMS", "IMS:1000046", "pixel size x", 20)
        << imzmlBenchParam("IMS", "IMS:1000047", "pixel size y", 20)
        << "</scanSettings></scanSettingsList>\n<run id=\"r\"><spectrumList count=\"" << spectra << "\">\n";
    // Data starts behind the 16 UUID bytes. With 10000 values an array takes 40000 bytes, so
    // spectrum 0 has its m/z at 16 and its intensities at 40016. Spectrum 1 continues at 80016,
    // with its intensities if continuous, with its own m/z array if processed.
    std::uint64_t offset = 16;
    std::uint64_t mzOffset = 16;
    for (std::uint64_t k = 0; k < spectra; ++k) {
      // Continuous data stores the m/z array once; mzOffset then keeps pointing at it for every
      // later spectrum.
      if (processed || k == 0) {
        mzOffset = offset;
        ibd.write(reinterpret_cast<const char*>(mz.data()), static_cast<std::streamsize>(bytes));
        offset += bytes;
      }
      for (std::uint64_t i = 0; i < values; ++i) {
        intensities[i] = static_cast<float>((k + i) % 1000);
      }
      ibd.write(reinterpret_cast<const char*>(intensities.data()), static_cast<std::streamsize>(bytes));
      const auto array = [&](const char* group, std::uint64_t at) {
        xml << "<binaryDataArray encodedLength=\"0\"><referenceableParamGroupRef ref=\"" << group << "\"/>"
            << imzmlBenchParam("IMS", "IMS:1000103", "external array length", values)
            << imzmlBenchParam("IMS", "IMS:1000102", "external offset", at)
            << imzmlBenchParam("IMS", "IMS:1000104", "external encoded length", bytes) << "</binaryDataArray>";
      };
      xml << "<spectrum id=\"Scan=" << k + 1 << "\" index=\"" << k << "\" defaultArrayLength=\"0\">"
          << "<referenceableParamGroupRef ref=\"spectrum\"/><scanList count=\"1\"><scan>"
          << imzmlBenchParam("IMS", "IMS:1000050", "position x", 1 + k % 400)
          << imzmlBenchParam("IMS", "IMS:1000051", "position y", 1 + k / 400)
          << "</scan></scanList><binaryDataArrayList count=\"2\">";
      array("mz", mzOffset);
      array("int", offset);
      // Advanced only after the entry is written, since the entry needs the start of the
      // intensities, not their end.
      offset += bytes;
      xml << "</binaryDataArrayList></spectrum>\n";
    }
    xml << "</spectrumList></run>\n</mzML>\n";
    ibdBytes_ = offset;
  }
  // The error_code overloads keep a failed removal from throwing out of the destructor.
  ~ImzmlBenchData() {
    std::error_code ignored;
    std::filesystem::remove(imzmlPath(), ignored);
    std::filesystem::remove(ibdPath(), ignored);
  }
  // A copy would delete the files while the other object still uses them.
  ImzmlBenchData(const ImzmlBenchData&) = delete;
  ImzmlBenchData& operator=(const ImzmlBenchData&) = delete;

  std::string imzmlPath() const { return stem_.string() + ".imzML"; }
  std::string ibdPath() const { return stem_.string() + ".ibd"; }
  std::uint64_t ibdBytes() const { return ibdBytes_; }

  std::unique_ptr<ms::importer::imzml::ImzmlSource> open() const { return openImzml(imzmlPath(), ibdPath()); }

  /// Bytes read, in blocks of 1 MiB.
  std::uint64_t readRaw() const {
    const int fd = ::open(ibdPath().c_str(), O_RDONLY);
    std::vector<char> block(1 << 20);
    std::uint64_t total = 0;
    // A short read adds just the bytes it delivered; the loop ends when read returns 0 at the end
    // of the file.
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

}  // namespace tavri::bench

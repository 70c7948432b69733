/*
 * Gathers the pieces of a test sequence through chained setters and puts them on disk only when
 * write() runs. element(), area() and roi() feed one list, so the order of calls is the order in
 * the document; teachPoints() and the text setters replace what was set before, and spectrum()
 * appends. Texts enter the XML unescaped, so callers pass markup that is already well formed. A
 * repeated write() rebuilds everything from the stored state and overwrites the same paths.
 */
#include "tests/tavri/ms/importer/dornet/SequenceFixture.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace tavri::ms::importer::dornet::test {

// Each teach point pairs a position with itself, and the three do not lie on one line, so they fix
// the identity map.
SequenceFixture::SequenceFixture(std::string folder, std::string baseName)
    : folder_(std::move(folder)),
      baseName_(std::move(baseName)),
      teachPoints_{"0,0;0,0", "1000,0;1000,0", "0,1000;0,1000"} {}

SequenceFixture& SequenceFixture::element(const std::string& xml) {
  elements_.push_back(xml);
  return *this;
}

SequenceFixture& SequenceFixture::area(const std::string& attributes, const std::string& raster,
                                       const std::vector<std::string>& points, const std::string& moreXml) {
  std::string xml = "<Area " + attributes + ">";
  if (!raster.empty()) xml += "<Raster>" + raster + "</Raster>";
  for (const auto& point : points) xml += "<Point>" + point + "</Point>";
  return element(xml + moreXml + "</Area>");
}

SequenceFixture& SequenceFixture::roi(const std::string& attributes, const std::vector<std::string>& points) {
  std::string xml = "<ROI " + attributes + ">";
  for (const auto& point : points) xml += "<Point>" + point + "</Point>";
  return element(xml + "</ROI>");
}

SequenceFixture& SequenceFixture::teachPoints(const std::vector<std::string>& texts) {
  teachPoints_ = texts;
  return *this;
}

SequenceFixture& SequenceFixture::imageFile(const std::string& text) {
  imageFile_ = text;
  return *this;
}

SequenceFixture& SequenceFixture::prolog(const std::string& text) {
  prolog_ = text;
  return *this;
}

SequenceFixture& SequenceFixture::encoding(const std::string& name) {
  encoding_ = name;
  return *this;
}

SequenceFixture& SequenceFixture::spectrum(const std::string& spotName, std::vector<std::pair<double, double>> points) {
  spectra_.push_back({spotName, std::move(points)});
  return *this;
}

SequenceFixture& SequenceFixture::reserveSpectra(std::size_t count) {
  spectra_.reserve(count);
  return *this;
}

std::string SequenceFixture::write() const {
  std::string xml = "<?xml version=\"1.0\" encoding=\"" + encoding_ + "\"?>\n" + prolog_ + "<Sequence>\n";
  if (!imageFile_.empty()) xml += "<ImageFile>" + imageFile_ + "</ImageFile>\n";
  for (const auto& point : teachPoints_) xml += "<TeachPoint>" + point + "</TeachPoint>\n";
  for (const auto& element : elements_) xml += element + "\n";
  xml += "</Sequence>\n";
  // The conversion runs last, over the whole document, so that the bytes match the declared
  // encoding. Only this exact name triggers it.
  if (encoding_ == "ISO-8859-1") xml = utf8ToLatin1(xml);
  std::ofstream(path(), std::ios::binary) << xml;
  std::ofstream(folder_ + "/image.png", std::ios::binary) << "not really a PNG";

  // Numbers in the C locale's form, which the stand-in library reads.
  std::FILE* data = std::fopen((folder_ + "/" + baseName_ + ".oxra").c_str(), "w");
  if (data == nullptr) throw std::runtime_error("cannot write the data set");
  std::fprintf(data, "%zu\n", spectra_.size());
  for (const auto& spectrum : spectra_) {
    // One line per spectrum: name, number of peaks, then the pairs. A single peak (100, 1) at
    // R0X2Y1 gives "R0X2Y1 1 100 1".
    std::fprintf(data, "%s %zu", spectrum.spotName.c_str(), spectrum.points.size());
    // Seventeen significant digits let a double be read back unchanged.
    for (const auto& [mz, intensity] : spectrum.points) std::fprintf(data, " %.17g %.17g", mz, intensity);
    std::fputc('\n', data);
  }
  std::fclose(data);
  return path();
}

std::string utf8ToLatin1(const std::string& text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      result += static_cast<char>(byte);
    } else if (i + 1 < text.size()) {
      // Joins the low 5 bits of the lead byte with the low 6 of the next, which ++i consumes: C3
      // A9 gives 0xC0 | 0x29 = 0xE9.
      result += static_cast<char>(((byte & 0x1F) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F));
    }
  }
  return result;
}

}  // namespace tavri::ms::importer::dornet::test

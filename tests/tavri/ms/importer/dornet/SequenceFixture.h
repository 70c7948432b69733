#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tavri::ms::importer::dornet::test {

/// Writes a Rastovue sequence (".qsx") into a folder, with what sits beside it: a small image
/// file and the data set of the stand-in reader library. By default the document holds the
/// image and three teach points that map pixels onto the same world coordinates; every other
/// element is added by a call, in document order.
class SequenceFixture {
public:
  struct Spectrum {
    std::string spotName;
    std::vector<std::pair<double, double>> points;  // (m/z, intensity)
  };

  explicit SequenceFixture(std::string folder, std::string baseName = "run");

  /// Any top-level element, as XML text.
  SequenceFixture& element(const std::string& xml);
  /// An "Area" with its attributes as XML text (Name, SpectrumColor, Type), a "Raster" text
  /// (none when empty) and "Point" texts.
  SequenceFixture& area(const std::string& attributes, const std::string& raster,
                        const std::vector<std::string>& points, const std::string& moreXml = "");
  /// A "ROI" with attributes and "Point" texts.
  SequenceFixture& roi(const std::string& attributes, const std::vector<std::string>& points);
  /// Replaces the three identity teach points.
  SequenceFixture& teachPoints(const std::vector<std::string>& texts);
  /// Replaces the "ImageFile" text; an empty text leaves the element out. The image file itself
  /// is still written as "image.png".
  SequenceFixture& imageFile(const std::string& text);
  /// Text before the document element, such as a document type declaration.
  SequenceFixture& prolog(const std::string& text);
  /// The declared encoding; the document is written in it (UTF-8 or ISO-8859-1).
  SequenceFixture& encoding(const std::string& name);
  /// A spectrum of the data set; without any the data set has no spots.
  SequenceFixture& spectrum(const std::string& spotName, std::vector<std::pair<double, double>> points);
  /// Reserves room for many spectra.
  SequenceFixture& reserveSpectra(std::size_t count);

  /// Writes the files; returns the path of the ".qsx".
  std::string write() const;
  std::string path() const { return folder_ + "/" + baseName_ + ".qsx"; }

private:
  std::string folder_;
  std::string baseName_;
  std::string prolog_;
  std::string encoding_ = "UTF-8";
  std::string imageFile_ = "image.png";
  std::vector<std::string> teachPoints_;
  std::vector<std::string> elements_;
  std::vector<Spectrum> spectra_;
};

/// UTF-8 text as ISO-8859-1 (code points up to 255).
std::string utf8ToLatin1(const std::string& text);

}  // namespace tavri::ms::importer::dornet::test

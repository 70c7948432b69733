/*
 * Reads the raster's sizes and counts from the child terms in document order, passing each
 * recognised term to a TakenTerms so that a repeat with another value is refused.
 */
#include "tavri/ms/importer/imzml/ScanSettings.h"

#include <cmath>

#include "tavri/ms/importer/imzml/CvParam.h"
#include "tavri/ms/importer/imzml/ImzmlValues.h"
#include "tavri/ms/importer/imzml/TakenTerms.h"

namespace tavri::ms::importer::imzml {

ScanSettings::ScanSettings(const ImzmlTag& tag) : ImzmlItem(kElement, tag), id_(tag.attribute("id", true)) {
  TakenTerms taken(name());
  for (const auto& child : tag.children()) {
    const CvParam param(child);
    const auto& accession = param.accession();
    if (accession == "IMS:1000046") {
      // imzML 1.1 names the term "pixel size (x)", older writers "pixel size x"; the plain
      // "pixel size" of the first vocabulary is an area.
      if (param.name() == "pixel size x" || param.name() == "pixel size (x)") {
        pixelSizeX_ = readDouble(param.value(), param.name());
      } else if (param.name() == "pixel size") {
        // An area of 2500 gives a side of 50 for both x and y. A separate y term (IMS:1000047)
        // writes the same field, so the later of the two decides y.
        pixelSizeX_ = std::sqrt(readDouble(param.value(), param.name()));
        pixelSizeY_ = pixelSizeX_;
      }
    } else if (accession == "IMS:1000047") {
      pixelSizeY_ = readDouble(param.value(), param.name());
    } else if (accession == "IMS:1000042") {
      maxCountOfPixelsX_ = readUnsigned(param.value(), param.name());
    } else if (accession == "IMS:1000043") {
      maxCountOfPixelsY_ = readUnsigned(param.value(), param.name());
    } else if (accession == "IMS:1000044") {
      maxDimensionX_ = readDouble(param.value(), param.name());
    } else if (accession == "IMS:1000045") {
      maxDimensionY_ = readDouble(param.value(), param.name());
    } else {
      // Other accessions skip take() and may therefore repeat with different values.
      continue;
    }
    // A conflicting repeat throws here, after its field was overwritten, but the failed
    // constructor leaves no object behind.
    taken.take(param);
  }
}

}  // namespace tavri::ms::importer::imzml

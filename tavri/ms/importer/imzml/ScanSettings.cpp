#include "tavri/ms/importer/imzml/ScanSettings.h"

#include <cmath>

#include "tavri/ms/importer/imzml/CvParam.h"
#include "tavri/ms/importer/imzml/ImzmlValues.h"

namespace tavri::ms::importer::imzml {

ScanSettings::ScanSettings(const ImzmlTag& tag) : ImzmlItem(kElement, tag), id_(tag.attribute("id", true)) {
  for (const auto& child : tag.children()) {
    const CvParam param(child);
    const auto& accession = param.accession();
    if (accession == "IMS:1000046") {
      // imzML 1.1 names the term "pixel size (x)", older writers "pixel size x"; the plain
      // "pixel size" of the first vocabulary is an area.
      if (param.name() == "pixel size x" || param.name() == "pixel size (x)") {
        pixelSizeX_ = readDouble(param.value());
      } else if (param.name() == "pixel size") {
        pixelSizeX_ = std::sqrt(readDouble(param.value()));
        pixelSizeY_ = pixelSizeX_;
      }
    } else if (accession == "IMS:1000047") {
      pixelSizeY_ = readDouble(param.value());
    } else if (accession == "IMS:1000042") {
      maxCountOfPixelsX_ = readUnsigned(param.value());
    } else if (accession == "IMS:1000043") {
      maxCountOfPixelsY_ = readUnsigned(param.value());
    } else if (accession == "IMS:1000044") {
      maxDimensionX_ = readDouble(param.value());
    } else if (accession == "IMS:1000045") {
      maxDimensionY_ = readDouble(param.value());
    }
  }
}

}  // namespace tavri::ms::importer::imzml

/*
 * Normalises its own copy of the intervals, then writes one filter element for each that remains,
 * with both bounds at four decimals. The width and the overlap rule come from two process-wide
 * variables read at the call, so they must be set beforehand.
 */
#include "tavri/ms/exporter/writeResultList.h"

#include <boost/numeric/interval.hpp>

#include <stdexcept>

#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/exporter/ExportFile.h"
#include "tavri/ms/exporter/NumberText.h"
#include "tavri/utils/XmlEscape.h"

namespace tavri::ms::exporter {

Quantity resultListIntervalWidth;
bool resultListSplitOverlaps = false;

void writeResultList(MzRange::Range intervals, const std::vector<std::string>& colours, const std::string& path) {
  // Compares with the count before normalising. Colours are matched by index afterwards: if the
  // first two of three intervals merge, the merged one takes colour 0, the last takes colour 1 and
  // colour 2 goes unused.
  if (colours.size() < intervals.size()) {
    throw std::invalid_argument("A result list needs one colour per interval");
  }
  normalizeIntervals(intervals, resultListIntervalWidth, resultListSplitOverlaps);

  std::string text = "<ImagingResults RastovueVersion=\"3.0\" last_modified=\"\" created=\"Tavri export\">\r\n";
  for (std::size_t k = 0; k < intervals.size(); ++k) {
    text += "<Result Type=\"PkFilter\" Name=\"" + std::to_string(k) + "\" Color=\"";
    utils::appendEscapedXml(text, colours[k]);
    text +=
        "\" Show=\"0\" MinIntensity=\"0\" IntensityThreshold=\"100\" AbsIntens=\"0\" LogScale=\"0\" MinMass=\"";
    appendFixed(text, intervals[k].lower(), 4);
    text += "\" MaxMass=\"";
    appendFixed(text, intervals[k].upper(), 4);
    text += "\" Integrate=\"0\" FindMass=\"0\" RelMass=\"1\"></Result>\r\n";
  }
  text += "</ImagingResults>\r\n";
  writeExportFile(withSuffix(path, ".vrl"), text);
}

}  // namespace tavri::ms::exporter

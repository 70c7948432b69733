/*
 * Maps accession numbers to the names and vocabulary prefixes that go into the exported document.
 * Both lookups are pure functions of the accession text: one searches a constant table, the other
 * cuts the text at its colon. An accession the table lacks does not stop an export, because the
 * lookup answers with an error text in place of the name. A term newly used by the document writer
 * therefore needs an entry here too.
 */
#include "tavri/ms/exporter/imzml/ImzmlTerms.h"

#include <string_view>
#include <unordered_map>

namespace tavri::ms::exporter::imzml {

namespace {

// Every term the document writer uses: PSI-MS 3.66.1, UO 1.15, imaging MS 0.9.1.
const std::unordered_map<std::string_view, std::string_view>& imzmlTermNames() {
  // Built on the first call and shared from then on; the language makes this initialisation happen
  // once even when threads race. The views point at string literals, which live as long as the
  // program, so nothing is copied.
  static const std::unordered_map<std::string_view, std::string_view> names{
      {"MS:1000040", "m/z"},
      {"MS:1000075", "matrix-assisted laser desorption ionization"},
      {"MS:1000079", "fourier transform ion cyclotron resonance mass spectrometer"},
      {"MS:1000084", "time-of-flight"},
      {"MS:1000114", "microchannel plate detector"},
      {"MS:1000127", "centroid spectrum"},
      {"MS:1000128", "profile spectrum"},
      {"MS:1000129", "negative scan"},
      {"MS:1000130", "positive scan"},
      {"MS:1000131", "number of detector counts"},
      {"MS:1000294", "mass spectrum"},
      {"MS:1000514", "m/z array"},
      {"MS:1000515", "intensity array"},
      {"MS:1000521", "32-bit float"},
      {"MS:1000523", "64-bit float"},
      {"MS:1000544", "Conversion to mzML"},
      {"MS:1000560", "mass spectrometer file format"},
      {"MS:1000568", "MD5"},
      {"MS:1000571", "sum of spectra"},
      {"MS:1000576", "no compression"},
      {"MS:1000593", "baseline reduction"},
      {"MS:1000624", "inductive detector"},
      {"MS:1000799", "custom unreleased software tool"},
      {"MS:1000824", "no nativeID format"},
      {"MS:1001534", "Bruker Daltonics flex series"},
      {"MS:1001548", "Bruker Daltonics solarix series"},
      {"UO:0000017", "micrometer"},
      {"IMS:1000030", "continuous"},
      {"IMS:1000031", "processed"},
      {"IMS:1000042", "max count of pixels x"},
      {"IMS:1000043", "max count of pixels y"},
      {"IMS:1000044", "max dimension x"},
      {"IMS:1000045", "max dimension y"},
      {"IMS:1000046", "pixel size x"},
      {"IMS:1000047", "pixel size y"},
      {"IMS:1000050", "position x"},
      {"IMS:1000051", "position y"},
      {"IMS:1000053", "absolute position offset x"},
      {"IMS:1000054", "absolute position offset y"},
      {"IMS:1000080", "universally unique identifier"},
      {"IMS:1000090", "ibd MD5"},
      {"IMS:1000101", "external data"},
      {"IMS:1000102", "external offset"},
      {"IMS:1000103", "external array length"},
      {"IMS:1000104", "external encoded length"},
      {"IMS:1000400", "bottom up"},
      {"IMS:1000401", "top down"},
      {"IMS:1000404", "no direction"},
      {"IMS:1000410", "meandering"},
      {"IMS:1000412", "random access"},
      {"IMS:1000413", "flyback"},
      {"IMS:1000480", "horizontal line scan"},
      {"IMS:1000490", "linescan right left"},
      {"IMS:1000491", "linescan left right"},
  };
  return names;
}

}  // namespace

// The string converts to a view for the search, so a lookup allocates only the returned copy.
std::string getTermName(const std::string& accession) {
  const auto& names = imzmlTermNames();
  const auto found = names.find(accession);
  // The error text is returned like a name, so the caller cannot tell the two apart without
  // comparing, and cvParam would write it into the name attribute.
  return found == names.end() ? "ERROR: Did not find name for id in internal OBO map!" : std::string(found->second);
}

// "UO:0000017" gives "UO". Without a colon, find returns npos and substr then returns the whole
// text.
std::string getCvRef(const std::string& accession) { return accession.substr(0, accession.find(':')); }

}  // namespace tavri::ms::exporter::imzml

#pragma once

#include <string>

#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"

namespace tavri::ms::exporter::imzml::test {

/// What a checker printed; a failed run adds its status to the text so that a test shows it.
inline std::string imzmlCheck(const std::string& command) {
  int status = 0;
  std::string printed = tavri::test::commandOutput(command, status);
  if (status != 0) printed += "(exit status " + std::to_string(status) + ")";
  return printed;
}

/// The written pair as the standard library's reader of the tests sees it.
inline std::string readImzmlPair(const std::string& imzml, const std::string& ibd) {
  return imzmlCheck("/usr/bin/python3 '" TAVRI_EXPORTER_TEST_DIR "/read_imzml.py' '" + imzml + "' '" + ibd + "'");
}

/// "ok" when every term name matches the published vocabularies.
inline std::string checkImzmlTerms(const std::string& imzml) {
  return imzmlCheck("/usr/bin/python3 '" TAVRI_EXPORTER_TEST_DIR "/imzml_terms.py' '" + imzml + "'");
}

/// xmllint's verdict against the mzML 1.1.0 schema of Debian's openms-common.
inline std::string validateImzml(const std::string& imzml) {
  return imzmlCheck("xmllint --noout --schema /usr/share/openms/SCHEMAS/mzML_1_10.xsd '" + imzml + "'");
}

}  // namespace tavri::ms::exporter::imzml::test

#pragma once

#include <string>

namespace tavri::ms::exporter::imzml {

/// The name of a PSI-MS, UO or IMS accession as the vocabulary versions of the written cvList
/// spell it; "ERROR: Did not find name for id in internal OBO map!" for one the table lacks.
std::string getTermName(const std::string& accession);

/// The vocabulary of an accession: its text before the first ":".
std::string getCvRef(const std::string& accession);

}  // namespace tavri::ms::exporter::imzml

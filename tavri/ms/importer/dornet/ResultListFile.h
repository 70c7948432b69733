#pragma once

#include <boost/numeric/interval.hpp>  // for the mass ranges

#include <string>
#include <vector>

namespace tavri::ms::importer::dornet {

/// A Rastovue result list (".vrl", XML "ImagingResults"): the mass ranges of its peak filters.
class ResultListFile {
public:
  using MassRange = boost::numeric::interval<double>;

  /// Reads the file at the UTF-8 path: one closed range per "Result" of "Type" "PkFilter" from
  /// "MinMass" to "MaxMass", in file order; a result without type or without a readable bound
  /// is skipped. Throws TavriException with the XML reader's texts, and "No valid imaging result
  /// list file" when no range was found; a MinMass above its MaxMass throws std::runtime_error
  /// "boost::interval: empty interval created".
  explicit ResultListFile(const std::string& path);

  const std::string& getFilePath() const { return filePath_; }
  std::vector<MassRange> getMassRanges() const { return massRanges_; }

private:
  std::string filePath_;
  std::vector<MassRange> massRanges_;
};

}  // namespace tavri::ms::importer::dornet

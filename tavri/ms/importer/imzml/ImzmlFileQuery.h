#pragma once

#include <string>

#include "tavri/Callback.h"
#include "tavri/ms/importer/imzml/ImzmlConfig.h"
#include "tavri/ms/importer/imzml/MzML.h"

namespace tavri::ms::importer::imzml {

/// An imzML file parsed and checked: the document model and the proposed configuration of its
/// pixel sizes and representation type. A configuration without errors is committed into the
/// model; the import source is then made from the validated query.
class ImzmlFileQuery {
public:
  /// Parses the file (InvalidImzmlException "Unable to parse ImzMl: ..." on failure) and checks
  /// it, reporting findings through the callback; "Imzml file check: No spectra found" is an
  /// error report, the query is made all the same.
  ImzmlFileQuery(const std::string& filePath, Callback& callback);

  const MzML& model() const { return model_; }
  const ImzmlConfig& config() const { return config_; }

  /// Takes over the configuration: pixel sizes into the scan settings, the representation type
  /// into every spectrum. A configuration with an item in Error is refused
  /// (InvalidParameterException) and nothing changes.
  void commitConfig(const ImzmlConfig& config);
  /// The query itself; InvalidParameterException "ImzmlFile: Imzml config has errors" while the
  /// current configuration has an item in Error.
  const ImzmlFileQuery& validate() const;

private:
  void checkFile(Callback& callback);

  MzML model_;
  ImzmlConfig config_;
};

}  // namespace tavri::ms::importer::imzml

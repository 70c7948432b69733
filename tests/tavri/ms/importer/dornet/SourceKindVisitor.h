/*
 * Records which visit overload a source's accept reaches, as a short text that a test can compare.
 * The text is empty until the first visit, and a later visit replaces it.
 */
#pragma once

#include <string>

#include "tavri/ms/importer/SourceVisitor.h"

namespace tavri::ms::importer::dornet::test {

/// Names the class whose visit a source's accept called.
class SourceKindVisitor : public SourceVisitor {
public:
  void visit(const StorageSource&) override { kind = "Storage"; }
  void visit(const MatlabSource&) override { kind = "Matlab"; }
  void visit(const imzml::ImzmlSource&) override { kind = "Imzml"; }
  void visit(const SQLiteSource&) override { kind = "SQLite"; }
  void visit(const DatSource&) override { kind = "Dat"; }
  void visit(const OxraSource&) override { kind = "Oxra"; }

  std::string kind;
};

}  // namespace tavri::ms::importer::dornet::test

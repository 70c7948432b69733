#pragma once

namespace tavri::ms::importer {

class StorageSource;
class MatlabSource;

namespace imzml {
class ImzmlSource;
}

namespace dornet {
class SQLiteSource;
class DatSource;
class OxraSource;
}  // namespace dornet

/// Tells the kind of an open source: Source::accept calls the visit of the source's own class.
class SourceVisitor {
public:
  virtual ~SourceVisitor() = default;

  virtual void visit(const StorageSource& source) = 0;
  /// Reserved kind: no source class calls it.
  virtual void visit(const MatlabSource& source) = 0;
  virtual void visit(const imzml::ImzmlSource& source) = 0;
  virtual void visit(const dornet::SQLiteSource& source) = 0;
  virtual void visit(const dornet::DatSource& source) = 0;
  virtual void visit(const dornet::OxraSource& source) = 0;
};

}  // namespace tavri::ms::importer

/*
 * Finds out a source's kind by double dispatch, without casts. sourceTypeOf hands a visitor to the
 * source's accept, the visit overload for the concrete class records the matching SourceType, and
 * the result is read back from the visitor. sourceTypeText turns that result into text.
 */
#include "tavri/ms/importproject/sourceTypeOf.h"

#include "tavri/ms/importer/Source.h"
#include "tavri/ms/importer/SourceVisitor.h"

namespace tavri::ms::importproject {
namespace {

class SourceTypeVisitor : public importer::SourceVisitor {
public:
  void visit(const importer::StorageSource&) override { type_ = SourceType::TAVRI; }
  void visit(const importer::MatlabSource&) override { type_ = SourceType::MATLAB; }
  void visit(const importer::imzml::ImzmlSource&) override { type_ = SourceType::IMZML; }
  void visit(const importer::dornet::SQLiteSource&) override { type_ = SourceType::SQLITE; }
  void visit(const importer::dornet::DatSource&) override { type_ = SourceType::DAT; }
  void visit(const importer::dornet::OxraSource&) override { type_ = SourceType::RAW; }

  // A source class that visits nothing stays unknown.
  SourceType type_ = SourceType::UNKNOWN;
};

}  // namespace

SourceType sourceTypeOf(const importer::Source& source) {
  // A fresh visitor per call, so no kind is left over from another source.
  SourceTypeVisitor visitor;
  source.accept(visitor);
  return visitor.type_;
}

std::string sourceTypeText(const importer::Source& source) { return toString(sourceTypeOf(source)); }

}  // namespace tavri::ms::importproject

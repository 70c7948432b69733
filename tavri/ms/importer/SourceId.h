#pragma once

namespace tavri::ms::importer {

class Source;

/// Names one source held by an Importer: the source object itself, so no lookup is needed to
/// reach it. Meaningful only while the Importer holds the source.
using SourceId = const Source*;

}  // namespace tavri::ms::importer

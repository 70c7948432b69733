#pragma once

#include <string>

#include "tavri/ms/importproject/ImportProjectEnumerations.h"

namespace tavri::ms::importer {
class Source;
}

namespace tavri::ms::importproject {

/// The kind of an open source, told by the source itself.
SourceType sourceTypeOf(const importer::Source& source);
/// Its text, as the import wizard shows it.
std::string sourceTypeText(const importer::Source& source);

}  // namespace tavri::ms::importproject

#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace tavri::ms::importer::dornet {

// Reading of the sequence files' number texts ("%lf,%lf;%lf,%lf", "%d,%d"), field by field from
// the start of the text as sscanf reads them, but in the classic "." form whatever the locale:
// white space may precede a number, separators[i] must follow field i exactly, text after the
// last field is ignored. Reading stops at the first field that does not match; the fields read
// before it are stored, the others keep their values. Returns the number of fields read.

std::size_t scanDoubles(const std::string& text, const std::string& separators, std::initializer_list<double*> fields);
std::size_t scanInt32s(const std::string& text, const std::string& separators,
                       std::initializer_list<std::int32_t*> fields);
/// One unsigned decimal of 32 bits.
std::size_t scanUint32(const std::string& text, std::uint32_t& value);

}  // namespace tavri::ms::importer::dornet

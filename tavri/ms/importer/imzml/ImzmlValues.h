#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tavri::ms::importer::imzml {

/// 16 bytes in text order.
using Uuid = std::array<std::uint8_t, 16>;

/// Decimal digits with an optional sign; a minus sign gives the value negated modulo 2^64.
/// Other text: boost::bad_lexical_cast.
std::uint64_t readUnsigned(const std::string& text);
/// Decimal floating-point text, NAN and INFINITY included; other text: boost::bad_lexical_cast.
double readDouble(const std::string& text);
/// A list's "count": empty text counts 0; other text than an optional sign and digits:
/// boost::bad_lexical_cast.
std::int64_t readCount(const std::string& text);
/// 32 hexadecimal digits, plain or in 8-4-4-4-12 groups, after an optional "{"; whatever
/// follows the 32nd digit is ignored. Otherwise std::runtime_error "invalid uuid string".
Uuid readUuid(const std::string& text);
/// The 36-character lower-case 8-4-4-4-12 form.
std::string uuidToString(const Uuid& uuid);

}  // namespace tavri::ms::importer::imzml

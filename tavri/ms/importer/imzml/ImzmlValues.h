#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tavri::ms::importer::imzml {

/// 16 bytes in text order.
using Uuid = std::array<std::uint8_t, 16>;

// The readers of values name what they read in their refusal: what is the term's or attribute's
// description ("external offset", "attribute \"count\" of spectrumList"), and the text
// InvalidImzmlException gets is `<what> "<text>" is not a number`.

/// Decimal digits with an optional sign; a minus sign gives the value negated modulo 2^64.
std::uint64_t readUnsigned(const std::string& text, const std::string& what);
/// Decimal floating-point text, NAN and INFINITY included.
double readDouble(const std::string& text, const std::string& what);
/// A list's "count": empty text counts 0; otherwise an optional sign and digits.
std::int64_t readCount(const std::string& text, const std::string& what);
/// The same, naming the value `<what><subject>`, a text built only for a refusal.
std::uint64_t readUnsigned(const std::string& text, const char* what, const std::string& subject);
std::int64_t readCount(const std::string& text, const char* what, const std::string& subject);
/// 32 hexadecimal digits, plain or in 8-4-4-4-12 groups, after an optional "{"; whatever
/// follows the 32nd digit is ignored. Otherwise InvalidImzmlException `invalid uuid string "<text>"`.
Uuid readUuid(const std::string& text);
/// The 36-character lower-case 8-4-4-4-12 form.
std::string uuidToString(const Uuid& uuid);

}  // namespace tavri::ms::importer::imzml

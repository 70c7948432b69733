#pragma once

#include <iconv.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavri::ms::importer::test {

/// An encoding an XML document can be written in: its name for the C library's converter,
/// whether a byte-order mark leads the document, and its name in the XML declaration.
struct DocumentEncoding {
  const char* name;
  const char* converterName;
  bool byteOrderMark;
  const char* declared;
};

inline void PrintTo(const DocumentEncoding& encoding, std::ostream* out) { *out << encoding.name; }

/// The encodings in which the parser reads a document as it reads the UTF-8 one: the first
/// is UTF-8 itself.
inline const std::vector<DocumentEncoding>& documentEncodings() {
  static const std::vector<DocumentEncoding> encodings = {
      {"Utf8", "UTF-8", false, "UTF-8"},
      {"Latin1", "ISO-8859-1", false, "ISO-8859-1"},
      {"Utf16Le", "UTF-16LE", true, "UTF-16"},
      {"Utf16Be", "UTF-16BE", true, "UTF-16"},
      {"Utf16LeWithoutMark", "UTF-16LE", false, "UTF-16LE"},
      {"Utf16BeWithoutMark", "UTF-16BE", false, "UTF-16BE"},
      {"Utf32Le", "UTF-32LE", true, "UTF-32"},
      {"Utf32Be", "UTF-32BE", true, "UTF-32"},
      {"Ebcdic", "IBM037", false, "IBM037"},
  };
  return encodings;
}

/// The text from one encoding into another, both named for the C library's converter.
inline std::string convertedText(const std::string& text, const char* from, const char* to) {
  const iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("No converter to ") + to);
  std::string in = text;
  std::string out(4 * in.size() + 4, '\0');
  char* input = in.data();
  std::size_t inputLeft = in.size();
  char* output = out.data();
  std::size_t outputLeft = out.size();
  const std::size_t converted = iconv(converter, &input, &inputLeft, &output, &outputLeft);
  iconv_close(converter);
  if (converted == static_cast<std::size_t>(-1)) {
    throw std::runtime_error(std::string("The text does not go from ") + from + " into " + to);
  }
  out.resize(out.size() - outputLeft);
  return out;
}

/// The UTF-8 text in the encoding, byte-order mark included; the declaration stays as it is.
inline std::string encodedText(const std::string& utf8, const DocumentEncoding& encoding) {
  return convertedText((encoding.byteOrderMark ? "\xEF\xBB\xBF" : "") + utf8, "UTF-8", encoding.converterName);
}

/// The document with its XML declaration naming the encoding: the declaration's encoding is
/// replaced, or one is added; a document without declaration gets "<?xml version="1.0" ...?>"
/// in front of its first line.
inline std::string declaringEncoding(const std::string& document, const DocumentEncoding& encoding) {
  const std::string declared = std::string("encoding=\"") + encoding.declared + "\"";
  if (document.compare(0, 6, "<?xml ") != 0) return "<?xml version=\"1.0\" " + declared + "?>" + document;
  const auto close = document.find("?>");
  const auto at = document.find("encoding=\"");
  if (at == std::string::npos || at > close) return document.substr(0, close) + " " + declared + document.substr(close);
  const auto end = document.find('"', at + 10);
  return document.substr(0, at) + declared + document.substr(end + 1);
}

/// Rewrites the UTF-8 document at path in the encoding, its declaration naming it.
inline void encodeFile(const std::string& path, const DocumentEncoding& encoding) {
  std::ifstream in(path, std::ios::binary);
  const std::string document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const std::string encoded = encodedText(declaringEncoding(document, encoding), encoding);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << encoded;
}

}  // namespace tavri::ms::importer::test

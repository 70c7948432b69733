#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavri::ms::importer {

/// Reads the plain form of XML that instrument writers emit, several times faster than the full
/// parser: UTF-8 or Latin-1, an optional XML declaration (version 1.0), elements with unprefixed
/// names, attributes in quotes whose values hold no reference, no tab or line break, and blanks
/// between elements. It reports the elements as the full parser does (qualified names,
/// attributes in document order, namespace declarations left out) and drops character data.
///
/// It never decides about a document: at anything outside that form (a comment, a CDATA
/// section, a processing instruction, a DOCTYPE, an entity or character reference, a prefixed
/// element, a byte that is no XML character, a markup fault of any kind) and at anything the
/// markup limits would refuse, readFile() returns false and the caller reads the document again
/// with the full parser, which accepts or refuses it with its own texts. Nothing outside the
/// document is ever opened.
class PlainMarkupReader {
public:
  /// Attribute names and values; valid until the handler returns.
  using Attributes = std::vector<std::pair<std::string_view, std::string_view>>;

  class Handler {
  public:
    virtual ~Handler() = default;
    virtual void openElement(std::string_view name, const Attributes& attributes) = 0;
    virtual void closeElement(std::string_view name) = 0;
  };

  /// With the limits of MarkupLimits.
  PlainMarkupReader();
  /// Limits of the caller's choosing, for tests: a start or end tag longer than maxLength
  /// bytes, more than maxAttributes attributes or more than maxTerms parameters in an element,
  /// an element deeper than maxDepth levels, more than maxElements elements outside the spectra
  /// of the run or inside one of them leave the document to the full parser.
  PlainMarkupReader(std::uint64_t maxLength, std::uint64_t maxAttributes, std::uint64_t maxTerms,
                    std::uint64_t maxDepth, std::uint64_t maxElements);

  /// Reads the local file at the UTF-8 path. False when the document lies outside the plain
  /// form or the file cannot be read; the handler's exceptions pass through.
  bool readFile(const std::string& path, Handler& handler);
  /// The same for a document in memory.
  bool readText(std::string_view text, Handler& handler);

private:
  enum class Step { done, more, outside };

  /// Reads the bytes from next_ to end, the document's last bytes when last; on Step::more
  /// next_ is where the reading goes on once more bytes follow.
  Step scan(const char* end, bool last);
  Step scanDeclaration(const char*& at, const char* end);
  Step scanStartTag(const char*& at, const char* end);
  Step scanEndTag(const char*& at, const char* end);
  /// Whether the attributes just read are a start tag the full parser reads alike; leaves the
  /// namespace declarations out of them.
  bool acceptAttributes();
  bool prefixDeclared(std::string_view prefix) const;
  void beginDocument();
  bool endDocument() const;

  std::uint64_t maxLength_;
  std::uint64_t maxAttributes_;
  std::uint64_t maxTerms_;
  std::uint64_t maxDepth_;
  std::uint64_t maxElements_;

  Handler* handler_ = nullptr;
  const char* next_ = nullptr;
  bool started_ = false;
  bool rootSeen_ = false;
  /// A document in Latin-1, whose values beyond ASCII are turned into UTF-8 in converted_
  /// (a deque: the texts stay where they are while it grows).
  bool latin1_ = false;
  std::deque<std::string> converted_;
  Attributes attributes_;
  /// Each open element: its name and its parameters so far; slots stay for reuse.
  struct Open {
    std::string name;
    std::uint64_t terms = 0;
    bool spectrum = false;
  };
  std::vector<Open> open_;
  std::size_t depth_ = 0;
  /// Elements outside the spectra of the run, and inside the one open, as the limits count them.
  std::uint64_t elementsOutside_ = 0;
  std::uint64_t elementsInSpectrum_ = 0;
  /// Namespace prefixes declared, with the depth of the element that declared them.
  std::vector<std::pair<std::string, std::size_t>> prefixes_;
};

}  // namespace tavri::ms::importer

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavri::ms::importer {

/// Watches the bytes of an XML document on their way to the parser and refuses what the parser
/// would hold whole in memory however large it grows: an attribute value, an element's name or
/// the rest of its start tag beyond kMaxLength bytes, an element with more than kMaxAttributes
/// attributes, or one holding more than kMaxTerms parameters (cvParam, userParam,
/// referenceableParamGroupRef). It refuses as well what the reader's element tree would grow
/// without bound: an element nested deeper than kMaxDepth levels (the document element is level
/// 1), more than kMaxElements elements outside the spectra of the run, or more than kMaxElements
/// inside one of them (a spectrum of the run is a "spectrum" in a "spectrumList" in a "run" in
/// the document element). Character data, comments and blanks the parser streams, and they pass
/// unbounded.
///
/// The document's first bytes tell its encoding as they tell the parser: UTF-16 and UTF-32 in
/// either byte order (with or without a byte-order mark) and EBCDIC are read as characters, and
/// lengths count those characters' bytes in UTF-8, the form the reader keeps texts in; any other
/// document (UTF-8, ISO-8859-1, ...) keeps its markup in single bytes and is read as it is.
class MarkupLimits {
public:
  static constexpr std::uint64_t kMaxLength = std::uint64_t{1} << 20;
  static constexpr std::uint64_t kMaxAttributes = 10000;
  static constexpr std::uint64_t kMaxTerms = 10000;
  // imzML nests its elements about 8 levels deep and writers put some thousand elements
  // (software, instruments, their parameters) besides the spectra, a few dozen into each.
  static constexpr std::uint64_t kMaxDepth = 100;
  static constexpr std::uint64_t kMaxElements = 100000;

  MarkupLimits() = default;
  /// Limits of the caller's choosing, for tests.
  MarkupLimits(std::uint64_t maxLength, std::uint64_t maxAttributes, std::uint64_t maxTerms,
               std::uint64_t maxDepth = kMaxDepth, std::uint64_t maxElements = kMaxElements);

  /// Whether an element of this name that opens at level 4 inside elements of these names at
  /// levels 2 and 3 is a spectrum of the run: the reader turns those into records one by one.
  static bool isSpectrumOfRun(std::string_view name, std::string_view level2, std::string_view level3) {
    return name == "spectrum" && level3 == "spectrumList" && level2 == "run";
  }

  /// The next bytes of the document. Throws TavriException, naming the element, its line and
  /// the limit, at the first byte beyond a limit: "An attribute of the element <cvParam> (line
  /// 12) is longer than 1048576 bytes.", "The element <spectrum> (line 40) has more than 10000
  /// attributes.", "The element <spectrum> (line 40) holds more than 10000 parameters.", "The
  /// name of the element at line 40 is longer than 1048576 bytes.", "The start tag of the
  /// element <spectrum> (line 40) is longer than 1048576 bytes outside its attributes' values.",
  /// "The element <a> (line 12) is nested more than 100 levels deep.", "The document holds more
  /// than 100000 elements outside its spectra: <userParam> (line 100012) is one too many.",
  /// "The element <spectrum> (line 40) holds more than 100000 elements.". The element's name is
  /// shown as UTF-8 whatever the document's encoding.
  void scan(const char* bytes, std::size_t size);
  /// After scan() threw: how many of the bytes it was given come before the refused one.
  std::size_t bytesBeforeRefusal() const { return bytesBeforeRefusal_; }

private:
  enum class State { text, open, name, tag, value, skip };
  enum class Encoding { undetected, bytes, utf16le, utf16be, utf32le, utf32be, ebcdic };
  /// Where the decoding of a read stopped: a code unit that the read split, a high surrogate
  /// that waits for its low one.
  struct Decoding {
    unsigned char unit[4] = {};
    std::size_t unitBytes = 0;
    std::uint32_t highSurrogate = 0;
  };

  static Encoding detectEncoding(const unsigned char* head);
  /// Calls emit(character, bytes of the read up to its end) for each character that the bytes
  /// complete, in an encoding of more than one byte a character or in EBCDIC.
  template <typename Emit>
  void decode(Decoding& decoding, const unsigned char* bytes, std::size_t size, Emit&& emit) const;
  void scanEncoded(const char* bytes, std::size_t size);
  /// The markup itself, in single bytes: UTF-8 or an encoding that keeps markup in ASCII.
  void scanBytes(const char* bytes, std::size_t size);

  /// Keeps the first bytes of the name's run from at to stop.
  void appendShownName(const char* at, const char* stop);
  void startElement();
  void endElement();
  bool isTerm() const;

  std::uint64_t maxLength_ = kMaxLength;
  std::uint64_t maxAttributes_ = kMaxAttributes;
  std::uint64_t maxTerms_ = kMaxTerms;
  std::uint64_t maxDepth_ = kMaxDepth;
  std::uint64_t maxElements_ = kMaxElements;

  Encoding encoding_ = Encoding::undetected;
  /// The first bytes, until there are enough of them to tell the encoding.
  std::string head_;
  Decoding decoding_;
  /// The characters of the last read, in UTF-8, for an encoding read as characters.
  std::string decoded_;
  std::size_t bytesBeforeRefusal_ = 0;

  State state_ = State::text;
  std::uint64_t line_ = 1;
  /// The element's name so far (its first bytes only, for the refusal, never cut inside a UTF-8
  /// character) and its length.
  std::string name_;
  std::uint64_t nameLength_ = 0;
  bool endTag_ = false;
  /// The start tag being read: its bytes outside values, its attributes, the last byte seen.
  std::uint64_t tagLength_ = 0;
  std::uint64_t valueLength_ = 0;
  std::uint64_t attributes_ = 0;
  char quote_ = '"';
  char previous_ = 0;
  /// Comments, CDATA sections, processing instructions and declarations: the text that ends
  /// them, and how much of it has been met.
  const char* skipEnd_ = ">";
  std::size_t skipMatched_ = 0;
  std::string opening_;
  /// Each open element with its line and its parameters so far, innermost at depth_ - 1; the
  /// slots stay for the next elements, so that reading one costs no allocation.
  struct Open {
    std::string name;
    std::uint64_t line = 0;
    std::uint64_t terms = 0;
    bool spectrum = false;
  };
  std::vector<Open> open_;
  std::size_t depth_ = 0;
  /// Elements outside the spectra of the run, and inside the one open.
  std::uint64_t elementsOutside_ = 0;
  std::uint64_t elementsInSpectrum_ = 0;
};

}  // namespace tavri::ms::importer

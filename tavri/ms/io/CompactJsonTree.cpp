#include "tavri/ms/io/CompactJsonTree.h"

#include <boost/property_tree/json_parser/error.hpp>
#include <rapidjson/error/error.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <utility>

#include "tavri/TavriException.h"

namespace tavri::ms::io {

namespace {

// null, true and false have no text of their own after an in-place read: theirs lie here, at
// offsets from kCompactJsonLiteral on, beyond any text the tree takes.
constexpr char kCompactJsonLiterals[] = "nulltruefalse";
constexpr std::uint32_t kCompactJsonLiteral = 0xFFFFFFF0u;
constexpr std::uint32_t kCompactJsonNull = kCompactJsonLiteral;
constexpr std::uint32_t kCompactJsonTrue = kCompactJsonLiteral + 4;
constexpr std::uint32_t kCompactJsonFalse = kCompactJsonLiteral + 8;

// A std::string's text, read in place as by RapidJSON's in-situ stream, but ending at its size (a
// NUL byte inside is a byte like any other; the string's own terminator ends the reading) and
// counting the line feeds the reader takes, for the line of an error. Decoded texts are written
// behind the reading position, as a text never grows on decoding; or only watched for a UTF-8
// surrogate, which only a "\u" escape of a lone low surrogate can give.
template <bool kDecode>
class CompactJsonTreeStream {
public:
  using Ch = char;

  CompactJsonTreeStream(std::string& text, bool* decodedSurrogate)
      : head_(text.data()), src_(head_), end_(head_ + text.size()), decodedSurrogate_(decodedSurrogate) {}

  Ch Peek() const { return *src_; }
  Ch Take() {
    if (src_ == end_) return '\0';
    if (*src_ == '\n') ++lineFeeds_;
    return *src_++;
  }
  std::size_t Tell() const { return static_cast<std::size_t>(src_ - head_); }
  bool done() const { return src_ == end_; }
  int line() const { return lineFeeds_ + 1; }

  Ch* PutBegin() { return dst_ = src_; }
  void Put(Ch c) {
    if constexpr (kDecode) {
      *dst_ = c;
    } else {
      const auto unit = static_cast<unsigned char>(c);
      if (last_ == 0xED && unit >= 0xA0) *decodedSurrogate_ = true;
      last_ = unit;
    }
    ++dst_;
  }
  std::size_t PutEnd(Ch* begin) { return static_cast<std::size_t>(dst_ - begin); }
  void Flush() {}

private:
  char* head_;
  char* src_;
  char* end_;
  char* dst_ = nullptr;
  bool* decodedSurrogate_;
  unsigned char last_ = 0;
  int lineFeeds_ = 0;
};

}  // namespace
}  // namespace tavri::ms::io

// The reader works on a copy of the stream inside a string or number and copies it back after,
// as with its own in-place stream: a number's text starts where the original stream stands.
template <bool kDecode>
struct rapidjson::StreamTraits<tavri::ms::io::CompactJsonTreeStream<kDecode>> {
  enum { copyOptimization = 1 };
};

namespace tavri::ms::io {
namespace {

[[noreturn]] void compactJsonFail(const char* message, int line) {
  throw boost::property_tree::json_parser::json_parser_error(message, std::string(), static_cast<unsigned long>(line));
}

bool compactJsonIsLetter(char c) { return c >= 'a' && c <= 'z'; }

// The reader refuses a value at the offset: a bad start, a minus without digits, or a literal
// cut short.
const char* compactJsonValueError(const std::string& text, std::size_t offset) {
  if (offset > 0 && text[offset - 1] == '-') return "expected digits after -";
  std::size_t start = offset;
  while (start > 0 && compactJsonIsLetter(text[start - 1])) --start;
  if (start < offset) {
    if (text[start] == 't') return "expected 'true'";
    if (text[start] == 'f') return "expected 'false'";
    if (text[start] == 'n') return "expected 'null'";
  }
  return "expected value";
}

// A high surrogate escape at the offset that no low surrogate escape follows.
const char* compactJsonSurrogateError(const std::string& text, std::size_t offset) {
  if (offset + 6 >= text.size() || text[offset + 6] != '\\') return "invalid codepoint, stray high surrogate";
  if (offset + 7 >= text.size() || text[offset + 7] != 'u') return "expected codepoint reference after high surrogate";
  return "expected low surrogate after high surrogate";
}

// The property tree reader's text for the error the reader found at the offset of the text.
const char* compactJsonSyntaxError(rapidjson::ParseErrorCode code, const std::string& text, std::size_t offset) {
  switch (code) {
    case rapidjson::kParseErrorDocumentEmpty:
      return "expected value";
    case rapidjson::kParseErrorValueInvalid:
      return compactJsonValueError(text, offset);
    case rapidjson::kParseErrorObjectMissName:
      return "expected key string";
    case rapidjson::kParseErrorObjectMissColon:
      return "expected ':'";
    case rapidjson::kParseErrorObjectMissCommaOrCurlyBracket:
      return "expected '}' or ','";
    case rapidjson::kParseErrorArrayMissCommaOrSquareBracket:
      return "expected ']' or ','";
    case rapidjson::kParseErrorStringUnicodeEscapeInvalidHex:
      return "invalid escape sequence";
    case rapidjson::kParseErrorStringUnicodeSurrogateInvalid:
      return compactJsonSurrogateError(text, offset);
    case rapidjson::kParseErrorStringEscapeInvalid:
      // At a backslash a bad escape, otherwise a control character.
      return offset < text.size() && text[offset] == '\\' ? "invalid escape sequence" : "invalid code sequence";
    case rapidjson::kParseErrorStringMissQuotationMark:
      // A NUL byte inside the text, or its end.
      return offset < text.size() ? "invalid code sequence" : "unterminated string";
    case rapidjson::kParseErrorStringInvalidEncoding:
      return "invalid code sequence";
    case rapidjson::kParseErrorNumberTooBig:
      return "number too large";
    case rapidjson::kParseErrorNumberMissFraction:
      return "need at least one digit after '.'";
    case rapidjson::kParseErrorNumberMissExponent:
      return "need at least one digit in exponent";
    default:  // more after the document; the reader stops after it here
      return "garbage after data";
  }
}

}  // namespace

// The reader's events: counted and checked against the limits on a first pass that leaves the text
// as written, built into the property tree's shape on a second pass that decodes it in place.
class CompactJsonTree::Builder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Builder> {
public:
  enum class Stop { kNone, kTooDeep, kTooLarge, kLoneLowSurrogate };

  // Counts when tree is null.
  Builder(CompactJsonTree* tree, const Limits& limits, std::uint64_t textSize)
      : tree_(tree), maxNesting_(limits.maxNesting) {
    const std::uint64_t room = limits.maxBytes > textSize ? (limits.maxBytes - textSize) / sizeof(Entry) : 0;
    maxValues_ = static_cast<std::size_t>(std::min<std::uint64_t>(room, kNone));
  }

  bool Null() { return add(kCompactJsonNull, 4); }
  bool Bool(bool value) { return value ? add(kCompactJsonTrue, 4) : add(kCompactJsonFalse, 5); }
  bool RawNumber(const char* text, rapidjson::SizeType size, bool) { return add(offset(text), size); }
  bool String(const char* text, rapidjson::SizeType size, bool) {
    if (decodedSurrogate_) return stop(Stop::kLoneLowSurrogate);
    return add(offset(text), size);
  }
  bool Key(const char* text, rapidjson::SizeType size, bool) {
    if (decodedSurrogate_) return stop(Stop::kLoneLowSurrogate);
    keyName_ = offset(text);
    keySize_ = size;
    return true;
  }
  bool StartObject() { return open(); }
  bool StartArray() { return open(); }
  bool EndObject(rapidjson::SizeType) { return close(); }
  bool EndArray(rapidjson::SizeType) { return close(); }

  Stop stopped() const { return stop_; }
  std::size_t values() const { return values_; }
  // Set by the counting pass's stream.
  bool* decodedSurrogate() { return &decodedSurrogate_; }

private:
  struct Layer {
    Node node;
    Node last;
  };

  std::uint32_t offset(const char* text) const {
    return tree_ == nullptr ? 0 : static_cast<std::uint32_t>(text - tree_->text_.data());
  }

  bool stop(Stop why) {
    stop_ = why;
    return false;
  }

  bool add(std::uint32_t text, std::uint32_t textSize) {
    if (values_ == maxValues_) return stop(Stop::kTooLarge);
    ++values_;
    if (tree_ == nullptr) return true;
    auto& nodes = tree_->nodes_;
    Entry entry;
    // In an object the reader always gives the member's name first; an array's members have none.
    entry.name = keyName_;
    entry.nameSize = keySize_;
    entry.text = text;
    entry.textSize = textSize;
    keyName_ = 0;
    keySize_ = 0;
    nodes.push_back(entry);
    const auto node = static_cast<Node>(nodes.size() - 1);
    if (!stack_.empty()) {
      Layer& parent = stack_.back();
      if (parent.last == kNone) {
        nodes[parent.node].first = node;
      } else {
        nodes[parent.last].next = node;
      }
      parent.last = node;
    }
    return true;
  }

  bool open() {
    if (depth_ == maxNesting_) return stop(Stop::kTooDeep);
    ++depth_;
    if (!add(0, 0)) return false;
    if (tree_ != nullptr) stack_.push_back({static_cast<Node>(tree_->nodes_.size() - 1), kNone});
    return true;
  }

  bool close() {
    --depth_;
    if (tree_ != nullptr) stack_.pop_back();
    return true;
  }

  CompactJsonTree* tree_;
  const int maxNesting_;
  std::size_t maxValues_ = 0;
  std::size_t values_ = 0;
  int depth_ = 0;
  std::vector<Layer> stack_;
  std::uint32_t keyName_ = 0;
  std::uint32_t keySize_ = 0;
  bool decodedSurrogate_ = false;
  Stop stop_ = Stop::kNone;
};

namespace {

// One pass of the reader over the whole text; false when the builder stopped it at a limit.
// Syntax errors are thrown in the property tree reader's words, on its line.
template <bool kDecode, typename Builder>
bool compactJsonPass(std::string& text, Builder& builder) {
  CompactJsonTreeStream<kDecode> stream(text, builder.decodedSurrogate());
  // A UTF-8 byte order mark is skipped, as the property tree's reader does.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    for (int k = 0; k < 3; ++k) stream.Take();
  }
  rapidjson::Reader reader;
  // Numbers keep their text; the text after the document is checked here; encodings are checked
  // once, on the first pass.
  constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseStopWhenDoneFlag |
                              rapidjson::kParseNumbersAsStringsFlag |
                              (kDecode ? 0u : static_cast<unsigned>(rapidjson::kParseValidateEncodingFlag));
  const rapidjson::ParseResult result = reader.Parse<kFlags>(stream, builder);
  if (result.Code() == rapidjson::kParseErrorTermination) {
    if (builder.stopped() != Builder::Stop::kLoneLowSurrogate) return false;
    compactJsonFail("invalid codepoint, stray low surrogate", stream.line());
  }
  if (result.IsError()) compactJsonFail(compactJsonSyntaxError(result.Code(), text, result.Offset()), stream.line());
  while (stream.Peek() == ' ' || stream.Peek() == '\t' || stream.Peek() == '\n' || stream.Peek() == '\r') {
    stream.Take();
  }
  if (!stream.done()) compactJsonFail("garbage after data", stream.line());
  return true;
}

}  // namespace

CompactJsonTree::Outcome CompactJsonTree::read(std::string text, const Limits& limits) {
  nodes_ = {};
  text_ = {};
  if (text.size() >= kCompactJsonLiteral) throw TavriException("The JSON document holds too much text.");
  // First the text as written: its errors and limits, before anything is kept.
  Builder counter(nullptr, limits, text.size());
  if (!compactJsonPass<false>(text, counter)) {
    return counter.stopped() == Builder::Stop::kTooDeep ? Outcome::kTooDeep : Outcome::kTooLarge;
  }
  // Then the tree, in room for exactly the values counted.
  CompactJsonTree tree;
  tree.nodes_.reserve(counter.values());
  tree.text_ = std::move(text);
  Builder builder(&tree, limits, tree.text_.size());
  if (!compactJsonPass<true>(tree.text_, builder)) {
    throw TavriException("The JSON document read differently the second time.");
  }
  *this = std::move(tree);
  return Outcome::kRead;
}

std::uint64_t CompactJsonTree::bytes() const {
  return text_.size() + static_cast<std::uint64_t>(nodes_.capacity()) * sizeof(Entry);
}

std::string_view CompactJsonTree::name(Node node) const {
  return std::string_view(text_.data() + nodes_[node].name, nodes_[node].nameSize);
}

std::string_view CompactJsonTree::text(Node node) const {
  const Entry& entry = nodes_[node];
  const char* text = entry.text >= kCompactJsonLiteral ? kCompactJsonLiterals + (entry.text - kCompactJsonLiteral)
                                                        : text_.data() + entry.text;
  return std::string_view(text, entry.textSize);
}

std::size_t CompactJsonTree::size(Node node) const {
  std::size_t count = 0;
  for (Node member = first(node); member != kNone; member = next(member)) ++count;
  return count;
}

CompactJsonTree::Node CompactJsonTree::find(Node node, std::string_view name) const {
  for (Node member = first(node); member != kNone; member = next(member)) {
    if (this->name(member) == name) return member;
  }
  return kNone;
}

}  // namespace tavri::ms::io

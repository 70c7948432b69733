/*
 * Scans XML in one pass, without building a tree, and calls the handler as each tag is complete.
 * readText() and readFile() reset the state and run scan(), which hands over to the scanner for
 * the declaration, a start tag or an end tag. Those return done, more (the tag is cut off at the
 * end of the block) or outside (the document is given up). open_ with depth_ is the stack of open
 * elements, and prefixes_ grows and shrinks with it. The handler may already have received
 * elements when a read ends in false.
 */
#include "tavri/ms/importer/PlainMarkupReader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <memory>

#include "tavri/ms/importer/MarkupLimits.h"
#include "tavri/platform/ReadOnlyFile.h"
#include "tavri/utils/Encoding.h"

namespace tavri::ms::importer {

namespace {

// Each kind is one bit, so a table entry can hold several: a letter is text, value, name start and
// name at once, 2 + 4 + 8 + 16 = 30.
enum PlainMarkupByte : unsigned char {
  kPlainSpace = 1,      // blank between markup and inside tags
  kPlainText = 2,       // character data the plain form allows
  kPlainValue = 4,      // a value's byte below 0x80
  kPlainNameStart = 8,  // first byte of a name
  kPlainName = 16,      // further bytes of a name
};

constexpr std::array<unsigned char, 256> plainMarkupBytes() {
  std::array<unsigned char, 256> kinds{};
  // Tab and line breaks count as blank and text but get no kPlainValue: an XML parser turns them
  // into spaces inside a value, which a view of the raw bytes could not show.
  for (const unsigned char c : {' ', '\t', '\n', '\r'}) kinds[c] |= kPlainSpace | kPlainText;
  for (int c = 0x20; c < 0x7F; ++c) {
    // A reference or "]]>" in character data is left to the full parser.
    if (c != '<' && c != '&' && c != ']') kinds[c] |= kPlainText;
    if (c != '<' && c != '&') kinds[c] |= kPlainValue;
  }
  for (int c = 'a'; c <= 'z'; ++c) kinds[c] |= kPlainNameStart | kPlainName;
  for (int c = 'A'; c <= 'Z'; ++c) kinds[c] |= kPlainNameStart | kPlainName;
  for (int c = '0'; c <= '9'; ++c) kinds[c] |= kPlainName;
  kinds['_'] |= kPlainNameStart | kPlainName;
  kinds['-'] |= kPlainName;
  kinds['.'] |= kPlainName;
  return kinds;
}
constexpr std::array<unsigned char, 256> kPlainMarkupBytes = plainMarkupBytes();

// char may be signed, and without the cast a byte such as 0xE9 would become a negative index.
bool plainIs(char c, unsigned char kind) { return (kPlainMarkupBytes[static_cast<unsigned char>(c)] & kind) != 0; }

// The length of the UTF-8 sequence of one XML character above 0x7F at at, 0 for none.
std::size_t plainCharacterLength(const unsigned char* at, const unsigned char* end) {
  const unsigned char lead = at[0];
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // The narrowed second byte shuts out overlong forms: E0 80 80 would spell U+0000 in three
    // bytes, while E0 A0 80 is U+0800, the first that needs three.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (static_cast<std::size_t>(end - at) < length) return 0;
  if (at[1] < low || at[1] > high) return 0;
  for (std::size_t index = 2; index < length; ++index) {
    if (at[index] < 0x80 || at[index] > 0xBF) return 0;
  }
  // U+FFFE and U+FFFF are no characters.
  if (lead == 0xEF && at[1] == 0xBF && at[2] >= 0xBE) return 0;
  return length;
}

// Whether the value holds only characters the plain form allows.
bool plainValueIsPlain(std::string_view value, bool latin1) {
  const auto* at = reinterpret_cast<const unsigned char*>(value.data());
  const auto* const end = at + value.size();
  while (at < end) {
    if (*at < 0x80) {
      if (!plainIs(static_cast<char>(*at), kPlainValue)) return false;
      ++at;
    } else {
      // Every byte of Latin-1 is a character.
      const std::size_t length = latin1 ? 1 : plainCharacterLength(at, end);
      if (length == 0) return false;
      at += length;
    }
  }
  return true;
}

void plainLatin1ToUtf8(std::string_view value, std::string& out) {
  out.clear();
  for (const char c : value) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x80) {
      out += c;
    } else {
      // The codes 0x80 to 0xFF need exactly two bytes: 0xE9 becomes 0xC0 | 3 = 0xC3 and 0x80 |
      // 0x29 = 0xA9.
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
}

bool plainReservedNamespace(std::string_view uri) {
  return uri == "http://www.w3.org/XML/1998/namespace" || uri == "http://www.w3.org/2000/xmlns/";
}

bool plainIsTerm(std::string_view name) {
  return name == "cvParam" || name == "userParam" || name == "referenceableParamGroupRef";
}

}  // namespace

PlainMarkupReader::PlainMarkupReader()
    : PlainMarkupReader(MarkupLimits::kMaxLength, MarkupLimits::kMaxAttributes, MarkupLimits::kMaxTerms,
                        MarkupLimits::kMaxDepth, MarkupLimits::kMaxElements) {}

PlainMarkupReader::PlainMarkupReader(std::uint64_t maxLength, std::uint64_t maxAttributes, std::uint64_t maxTerms,
                                     std::uint64_t maxDepth, std::uint64_t maxElements)
    : maxLength_(maxLength),
      maxAttributes_(maxAttributes),
      maxTerms_(maxTerms),
      maxDepth_(maxDepth),
      maxElements_(maxElements) {}

// open_ is not cleared: with depth_ at 0 its old slots are out of use and keep their strings'
// capacity for the next document.
void PlainMarkupReader::beginDocument() {
  started_ = false;
  latin1_ = false;
  rootSeen_ = false;
  depth_ = 0;
  elementsOutside_ = 0;
  elementsInSpectrum_ = 0;
  prefixes_.clear();
}

bool PlainMarkupReader::endDocument() const { return rootSeen_ && depth_ == 0; }

bool PlainMarkupReader::readText(std::string_view text, Handler& handler) {
  handler_ = &handler;
  beginDocument();
  next_ = text.data();
  return scan(text.data() + text.size(), true) == Step::done && endDocument();
}

bool PlainMarkupReader::readFile(const std::string& path, Handler& handler) {
  handler_ = &handler;
  beginDocument();
  std::unique_ptr<platform::ReadOnlyFile> file;
  try {
    file = std::make_unique<platform::ReadOnlyFile>(utils::utf8ToLocal8Bit(path));
  } catch (const std::exception&) {
    return false;  // the full parser says why
  }
  // A block that stays in the processor's cache; it grows when one tag needs more room, up to
  // the longest tag the limits let pass and as much again.
  std::vector<char> buffer(std::size_t{256} << 10);
  std::uint64_t offset = 0;
  std::size_t filled = 0;
  while (true) {
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size() - filled, file->size() - offset));
    try {
      file->readAt(offset, count, buffer.data() + filled);
    } catch (const std::exception&) {
      return false;
    }
    offset += count;
    filled += count;
    const bool last = offset == file->size();
    next_ = buffer.data();
    const Step step = scan(buffer.data() + filled, last);
    if (step == Step::outside) return false;
    if (last) return step == Step::done && endDocument();
    // next_ is the start of the unfinished tag. Its bytes move to the front before the buffer may
    // be resized, which can reallocate; next_ is set afresh in the next round.
    const auto rest = static_cast<std::size_t>(buffer.data() + filled - next_);
    std::memmove(buffer.data(), next_, rest);
    filled = rest;
    // Keeps at least half the buffer free for each read: with 262144 bytes, a rest of 140000
    // doubles it to 524288. In a full buffer count would be 0 and the loop would not advance.
    if (2 * rest > buffer.size()) buffer.resize(2 * buffer.size());
  }
}

PlainMarkupReader::Step PlainMarkupReader::scan(const char* end, bool last) {
  const char* at = next_;
  // at stays on the first byte of the unfinished tag, so the next call scans that tag again from
  // its start. At the document's end there is nothing left to wait for, and the result is outside.
  const auto needMore = [&] {
    next_ = at;
    // A tag beyond the limits is the full parser's to refuse.
    return last || static_cast<std::uint64_t>(end - at) > maxLength_ ? Step::outside : Step::more;
  };
  if (!started_) {
    // Six bytes cover the five of the opening and the blank behind them. The blank tells a
    // declaration from an instruction whose name merely begins with xml, which the loop below
    // turns into outside.
    if (end - at < 6 && !last) return needMore();
    if (end - at >= 6 && std::string_view(at, 5) == "<?xml" && plainIs(at[5], kPlainSpace)) {
      const Step step = scanDeclaration(at, end);
      if (step == Step::more) return needMore();
      if (step == Step::outside) return step;
    }
    started_ = true;
  }
  while (at < end) {
    if (*at != '<') {
      // Character data between elements is mostly a line break or nothing.
      const unsigned char kind = depth_ == 0 ? kPlainSpace : kPlainText;
      // Each byte is judged alone, so text may be split between two blocks without being carried
      // over. Outside the root element only blanks pass.
      for (; at < end && *at != '<'; ++at) {
        if (!plainIs(*at, kind)) return Step::outside;
      }
      continue;
    }
    if (end - at < 2) return needMore();
    const char* tag = at;
    Step step = Step::outside;
    if (at[1] == '/') {
      step = scanEndTag(tag, end);
    } else if (at[1] != '!' && at[1] != '?') {
      step = scanStartTag(tag, end);
    }
    if (step == Step::more) return needMore();
    if (step == Step::outside) return step;
    at = tag;
  }
  next_ = at;
  return Step::done;
}

PlainMarkupReader::Step PlainMarkupReader::scanDeclaration(const char*& at, const char* end) {
  const std::string_view rest(at, static_cast<std::size_t>(end - at));
  const auto close = rest.find("?>");
  // This is the only return of more, and latin1_ is still untouched, so scanning the declaration
  // again is harmless.
  if (close == std::string_view::npos) return Step::more;
  std::string_view body = rest.substr(5, close - 5);
  const auto spaces = [&body] {
    std::size_t count = 0;
    while (count < body.size() && plainIs(body[count], kPlainSpace)) ++count;
    body.remove_prefix(count);
    return count > 0;
  };
  // name S? = S? quoted value: the value, or nothing when the body does not go on so.
  const auto pseudoAttribute = [&](std::string_view name, std::string_view& value) {
    if (body.substr(0, name.size()) != name) return false;
    body.remove_prefix(name.size());
    spaces();
    if (body.empty() || body.front() != '=') return false;
    body.remove_prefix(1);
    spaces();
    if (body.empty() || (body.front() != '"' && body.front() != '\'')) return false;
    const auto end = body.find(body.front(), 1);
    if (end == std::string_view::npos) return false;
    value = body.substr(1, end - 1);
    body.remove_prefix(end + 1);
    return true;
  };
  std::string_view value;
  if (!spaces() || !pseudoAttribute("version", value) || value != "1.0") return Step::outside;
  // spaced tells whether a blank came before the next part. Without one that part is not looked at
  // and stays in body, which the final emptiness check turns into outside; the same happens to an
  // encoding placed after standalone.
  bool spaced = spaces();
  if (spaced && body.substr(0, 8) == "encoding") {
    if (!pseudoAttribute("encoding", value)) return Step::outside;
    std::string upper(value);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
    if (upper == "ISO-8859-1") {
      latin1_ = true;
    } else if (upper != "UTF-8") {
      return Step::outside;
    }
    spaced = spaces();
  }
  if (spaced && body.substr(0, 10) == "standalone") {
    if (!pseudoAttribute("standalone", value) || (value != "yes" && value != "no")) return Step::outside;
    spaces();
  }
  if (!body.empty()) return Step::outside;
  at += close + 2;
  return Step::done;
}

// Every return of more comes before depth_, open_, the counters and prefixes_ change, so a tag cut
// off by the block's end can be scanned again from its start without being counted twice.
PlainMarkupReader::Step PlainMarkupReader::scanStartTag(const char*& at, const char* end) {
  const char* p = at + 1;
  if (!plainIs(*p, kPlainNameStart)) return Step::outside;
  while (p < end && plainIs(*p, kPlainName)) ++p;
  if (p == end) return Step::more;
  const std::string_view name(at + 1, static_cast<std::size_t>(p - at - 1));
  attributes_.clear();
  bool empty = false;
  while (true) {
    const char* const blank = p;
    while (p < end && plainIs(*p, kPlainSpace)) ++p;
    if (p == end) return Step::more;
    if (*p == '>') {
      ++p;
      break;
    }
    if (*p == '/') {
      if (p + 1 == end) return Step::more;
      if (p[1] != '>') return Step::outside;
      p += 2;
      empty = true;
      break;
    }
    // p equals blank when nothing separates two attributes, as in a="1"b="2", and also when the
    // element name was stopped by a colon.
    if (p == blank || !plainIs(*p, kPlainNameStart)) return Step::outside;
    const char* const key = p;
    const char* colon = nullptr;
    for (; p < end && (plainIs(*p, kPlainName) || *p == ':'); ++p) {
      if (*p != ':') continue;
      if (colon != nullptr) return Step::outside;
      colon = p;
    }
    if (p == end) return Step::more;
    if (colon != nullptr && (colon + 1 == p || !plainIs(colon[1], kPlainNameStart))) return Step::outside;
    const std::string_view keyText(key, static_cast<std::size_t>(p - key));
    while (p < end && plainIs(*p, kPlainSpace)) ++p;
    if (p == end) return Step::more;
    if (*p++ != '=') return Step::outside;
    while (p < end && plainIs(*p, kPlainSpace)) ++p;
    if (p == end) return Step::more;
    const char quote = *p++;
    if (quote != '"' && quote != '\'') return Step::outside;
    // Values are short: one pass finds the quote and looks at every byte before it.
    const char* close = p;
    bool beyond = false;
    for (; close < end && *close != quote; ++close) {
      if (!plainIs(*close, kPlainValue)) {
        // A byte below 0x80 without the value bit settles it at once. Higher bytes are judged
        // after the closing quote is found, because a UTF-8 sequence has to be seen whole.
        if (static_cast<unsigned char>(*close) < 0x80) return Step::outside;
        beyond = true;
      }
    }
    if (close == end) return Step::more;
    std::string_view value(p, static_cast<std::size_t>(close - p));
    if (beyond && !plainValueIsPlain(value, latin1_)) return Step::outside;
    if (beyond && latin1_) {
      // Each attribute uses the slot of its own position, so values converted earlier in this tag
      // keep the text their views point to.
      const std::size_t index = attributes_.size();
      while (converted_.size() <= index) converted_.emplace_back();
      plainLatin1ToUtf8(value, converted_[index]);
      value = converted_[index];
    }
    attributes_.emplace_back(keyText, value);
    if (attributes_.size() > maxAttributes_) return Step::outside;
    p = close + 1;
  }
  // A tag that lies whole in the block never reaches the length check in needMore(), so it is
  // measured here too.
  if (static_cast<std::uint64_t>(p - at) > maxLength_) return Step::outside;
  if (depth_ == 0 && rootSeen_) return Step::outside;  // a second document element
  if (!acceptAttributes()) return Step::outside;
  // Counted at the parent, open_[depth_ - 1], whose own start tag set terms to 0.
  if (depth_ > 0 && plainIsTerm(name) && ++open_[depth_ - 1].terms > maxTerms_) return Step::outside;
  if (depth_ >= maxDepth_) return Step::outside;
  // With three elements open, the new one is at the fourth level and will take open_[3], the slot
  // its descendants are checked against below.
  const bool spectrum = depth_ == 3 && MarkupLimits::isSpectrumOfRun(name, open_[1].name, open_[2].name);
  // A spectrum element itself counts in neither total. Its descendants are counted afresh for each
  // spectrum: with a limit of 2, every spectrum may hold two elements.
  if (depth_ > 3 && open_[3].spectrum) {
    if (++elementsInSpectrum_ > maxElements_) return Step::outside;
  } else if (!spectrum && ++elementsOutside_ > maxElements_) {
    return Step::outside;
  }
  if (spectrum) elementsInSpectrum_ = 0;
  if (depth_ == open_.size()) open_.emplace_back();
  // The name is copied into the slot because its view points into the block, whose bytes
  // readFile() may move before the end tag arrives.
  Open& opened = open_[depth_++];
  if (opened.name != name) opened.name.assign(name);  // the same element again, mostly
  opened.terms = 0;
  opened.spectrum = spectrum;
  rootSeen_ = true;
  handler_->openElement(name, attributes_);
  // The prefixes were stored with this element's depth, so they must go before depth_ is lowered.
  if (empty) {
    while (!prefixes_.empty() && prefixes_.back().second == depth_) prefixes_.pop_back();
    --depth_;
    handler_->closeElement(name);
  }
  at = p;
  return Step::done;
}

PlainMarkupReader::Step PlainMarkupReader::scanEndTag(const char*& at, const char* end) {
  const char* p = at + 2;
  if (p == end) return Step::more;
  if (!plainIs(*p, kPlainNameStart)) return Step::outside;
  while (p < end && plainIs(*p, kPlainName)) ++p;
  const std::string_view name(at + 2, static_cast<std::size_t>(p - at - 2));
  while (p < end && plainIs(*p, kPlainSpace)) ++p;
  if (p == end) return Step::more;
  if (*p++ != '>') return Step::outside;
  if (static_cast<std::uint64_t>(p - at) > maxLength_) return Step::outside;
  // The name must be that of the innermost open element, so crossed tags, a then b then the end of
  // a, are given up.
  if (depth_ == 0 || open_[depth_ - 1].name != name) return Step::outside;
  while (!prefixes_.empty() && prefixes_.back().second == depth_) prefixes_.pop_back();
  --depth_;
  handler_->closeElement(name);
  at = p;
  return Step::done;
}

// The URI is not kept, so this tells only that a prefix is in scope, not what it stands for. That
// is why acceptAttributes() refuses equal local names under two prefixes.
bool PlainMarkupReader::prefixDeclared(std::string_view prefix) const {
  return std::any_of(prefixes_.rbegin(), prefixes_.rend(), [prefix](const auto& declared) { return declared.first == prefix; });
}

bool PlainMarkupReader::acceptAttributes() {
  // Elements carry a handful of attributes; many are left to the full parser's checks.
  constexpr std::size_t kPlainMaxAttributes = 32;
  const std::size_t count = attributes_.size();
  if (count > kPlainMaxAttributes) return false;
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t j = i + 1; j < count; ++j) {
      if (attributes_[i].first == attributes_[j].first) return false;
    }
  }
  // Namespace declarations hold for the element itself, wherever they stand in its tag.
  const std::size_t depth = depth_ + 1;
  bool declarations = false;
  bool prefixed = false;
  for (const auto& [key, value] : attributes_) {
    if (key == "xmlns") {
      if (plainReservedNamespace(value)) return false;
      declarations = true;
    } else if (key.substr(0, 6) == "xmlns:") {
      const auto prefix = key.substr(6);
      // An empty value is refused for a prefix but passes for plain xmlns, where it takes the
      // default namespace away.
      if (prefix == "xml" || prefix == "xmlns" || value.empty() || plainReservedNamespace(value)) return false;
      prefixes_.emplace_back(prefix, depth);
      declarations = true;
    } else if (key.find(':') != std::string_view::npos) {
      prefixed = true;
    }
  }
  if (prefixed) {
    for (std::size_t i = 0; i < count; ++i) {
      const auto& key = attributes_[i].first;
      const auto colon = key.find(':');
      if (colon == std::string_view::npos || key.substr(0, 6) == "xmlns:") continue;
      // "xml:" attributes have rules of their own; two names of one namespace may be one.
      if (key.substr(0, colon) == "xml" || !prefixDeclared(key.substr(0, colon))) return false;
      for (std::size_t j = i + 1; j < count; ++j) {
        const auto& other = attributes_[j].first;
        const auto otherColon = other.find(':');
        if (otherColon != std::string_view::npos && other.substr(otherColon) == key.substr(colon)) return false;
      }
    }
  }
  // count and the indexes above belong to the full list, so the declarations are removed last.
  if (declarations) {
    // The full parser reports no namespace declaration as an attribute.
    attributes_.erase(std::remove_if(attributes_.begin(), attributes_.end(),
                                     [](const auto& attribute) {
                                       return attribute.first == "xmlns" || attribute.first.substr(0, 6) == "xmlns:";
                                     }),
                      attributes_.end());
  }
  return true;
}

}  // namespace tavri::ms::importer

/*
 * Tokenises XML markup just far enough to count what must stay bounded, and throws as soon as a
 * count passes its limit. Bytes enter through scan, which settles the encoding from the first
 * four, then go to scanEncoded, which turns wide encodings and EBCDIC into UTF-8, and end in the
 * state machine of scanBytes. That machine calls startElement and endElement, which keep a stack
 * of open elements for the parameter, depth and element counts. All progress lives in members, so
 * a read may end anywhere, even inside a character, and calls must follow document order. A
 * refusal's position is converted back on the way out, from decoded bytes to those the caller
 * passed.
 */
#include "tavri/ms/importer/MarkupLimits.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "tavri/TavriException.h"

namespace tavri::ms::importer {

namespace {

// Names are kept this long for the refusal; the rest is only counted.
constexpr std::size_t kMarkupLimitsShownName = 64;

// The bytes a start tag is read up to: a value's quote, its end, a line's end.
constexpr std::array<bool, 256> markupTagStops() {
  // Value-initialised to false, so only the bytes set below stop a search. The line end is among
  // them so that the tag state can count lines while it skips over the rest.
  std::array<bool, 256> stops{};
  stops['"'] = stops['\''] = stops['>'] = stops['\n'] = true;
  return stops;
}
constexpr std::array<bool, 256> kMarkupTagStops = markupTagStops();

// The bytes an element's name ends at.
constexpr std::array<bool, 256> markupNameStops() {
  // The slash is a stop so that "<a/>" yields the name "a" and leaves "/>" for the tag state,
  // which recognises the empty element there.
  std::array<bool, 256> stops{};
  stops[' '] = stops['\t'] = stops['\r'] = stops['\n'] = stops['/'] = stops['>'] = true;
  return stops;
}
constexpr std::array<bool, 256> kMarkupNameStops = markupNameStops();

// Returns end when no stop is met, which callers take as "continues in the next read". The cast
// keeps bytes from 0x80 up from becoming negative indices where char is signed.
const char* markupFind(const char* at, const char* end, const std::array<bool, 256>& stops) {
  while (at < end && !stops[static_cast<unsigned char>(*at)]) ++at;
  return at;
}

std::string markupLine(std::uint64_t line) { return " (line " + std::to_string(line) + ")"; }

// EBCDIC as IBM037, the code page the parser reads until a declaration names another: each byte
// as the Latin-1 character it stands for. IBM1140 differs in the euro sign alone and IBM1047 in a
// few characters, of the markup's only the brackets of a CDATA section: all three read alike here.
constexpr unsigned char kMarkupEbcdic[256] = {
    0x00, 0x01, 0x02, 0x03, 0x9C, 0x09, 0x86, 0x7F, 0x97, 0x8D, 0x8E, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x9D, 0x85, 0x08, 0x87, 0x18, 0x19, 0x92, 0x8F, 0x1C, 0x1D, 0x1E, 0x1F,
    0x80, 0x81, 0x82, 0x83, 0x84, 0x0A, 0x17, 0x1B, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x05, 0x06, 0x07,
    0x90, 0x91, 0x16, 0x93, 0x94, 0x95, 0x96, 0x04, 0x98, 0x99, 0x9A, 0x9B, 0x14, 0x15, 0x9E, 0x1A,
    0x20, 0xA0, 0xE2, 0xE4, 0xE0, 0xE1, 0xE3, 0xE5, 0xE7, 0xF1, 0xA2, 0x2E, 0x3C, 0x28, 0x2B, 0x7C,
    0x26, 0xE9, 0xEA, 0xEB, 0xE8, 0xED, 0xEE, 0xEF, 0xEC, 0xDF, 0x21, 0x24, 0x2A, 0x29, 0x3B, 0xAC,
    0x2D, 0x2F, 0xC2, 0xC4, 0xC0, 0xC1, 0xC3, 0xC5, 0xC7, 0xD1, 0xA6, 0x2C, 0x25, 0x5F, 0x3E, 0x3F,
    0xF8, 0xC9, 0xCA, 0xCB, 0xC8, 0xCD, 0xCE, 0xCF, 0xCC, 0x60, 0x3A, 0x23, 0x40, 0x27, 0x3D, 0x22,
    0xD8, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0xAB, 0xBB, 0xF0, 0xFD, 0xFE, 0xB1,
    0xB0, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x72, 0xAA, 0xBA, 0xE6, 0xB8, 0xC6, 0xA4,
    0xB5, 0x7E, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0xA1, 0xBF, 0xD0, 0xDD, 0xDE, 0xAE,
    0x5E, 0xA3, 0xA5, 0xB7, 0xA9, 0xA7, 0xB6, 0xBC, 0xBD, 0xBE, 0x5B, 0x5D, 0xAF, 0xA8, 0xB4, 0xD7,
    0x7B, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0xAD, 0xF4, 0xF6, 0xF2, 0xF3, 0xF5,
    0x7D, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0xB9, 0xFB, 0xFC, 0xF9, 0xFA, 0xFF,
    0x5C, 0xF7, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0xB2, 0xD4, 0xD6, 0xD2, 0xD3, 0xD5,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0xB3, 0xDB, 0xDC, 0xD9, 0xDA, 0x9F,
};

constexpr std::uint32_t kMarkupReplacement = 0xFFFD;

// Both the writing of a character and the replay in scanEncoded that maps a refusal back rely on
// this length; the two must agree or the reported position drifts.
std::size_t markupUtf8Length(std::uint32_t code) { return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4; }

// Writes the character's UTF-8 bytes at out; returns the end.
char* markupPutUtf8(std::uint32_t code, char* out) {
  // The caller provides room for the whole character, up to four bytes; nothing is checked here.
  const std::size_t length = markupUtf8Length(code);
  if (length == 1) {
    *out = static_cast<char>(code);
    return out + 1;
  }
  static constexpr unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
  // Fills from the last byte backwards, six bits at a time, until only the lead byte's bits remain
  // in code. U+20AC gives 0xAC, then 0x82, and leaves 2, which with 0xE0 makes the lead 0xE2.
  for (std::size_t index = length - 1; index > 0; --index, code >>= 6) {
    out[index] = static_cast<char>(0x80 | (code & 0x3F));
  }
  out[0] = static_cast<char>(kLead[length] | code);
  return out + length;
}

void markupAppendUtf8(std::uint32_t code, std::string& out) {
  char bytes[4];
  out.append(bytes, static_cast<std::size_t>(markupPutUtf8(code, bytes) - bytes));
}

// The character of a well-formed UTF-8 sequence at at and its length; length 0 for none.
std::pair<std::uint32_t, std::size_t> markupUtf8Character(const unsigned char* at, const unsigned char* end) {
  // Needs at < end. An ASCII byte also yields length 0, so the caller deals with those first.
  const unsigned char lead = *at;
  // Leads below 0xC2 are ASCII, continuation bytes, or 0xC0 and 0xC1, which could only begin
  // overlong forms; from 0xF5 up the character would lie beyond U+10FFFF.
  const std::size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
  if (length == 0 || static_cast<std::size_t>(end - at) < length) return {0, 0};
  // The mask keeps the lead's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four. E2 82 AC
  // starts with 2, becomes 0x82 and ends as 0x20AC.
  std::uint32_t code = lead & (0x7F >> length);
  for (std::size_t index = 1; index < length; ++index) {
    if ((at[index] & 0xC0) != 0x80) return {0, 0};
    code = (code << 6) | (at[index] & 0x3F);
  }
  // A character written with more bytes than it needs is refused, such as E0 80 80 for U+0000; the
  // next line does the same for surrogates and for values past the end of Unicode.
  const bool shortest = code >= (length == 2 ? 0x80u : length == 3 ? 0x800u : 0x10000u);
  if (!shortest || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return {0, 0};
  return {code, length};
}

// Whether the text ends with the first bytes of a UTF-8 character, not all of them.
bool markupEndsInsideCharacter(std::string_view text) {
  // Counts the continuation bytes at the end, three at most, since no character has more, then
  // asks the byte before them how many it wanted. For "a" E2 82 that is one continuation byte
  // after a lead of three, so the character is incomplete.
  std::size_t continuation = 0;
  while (continuation < text.size() && continuation < 3 &&
         (static_cast<unsigned char>(text[text.size() - 1 - continuation]) & 0xC0) == 0x80) {
    ++continuation;
  }
  // Empty text, or one of continuation bytes alone, has no lead byte to judge by and counts as
  // complete.
  if (continuation == text.size()) return false;
  const auto lead = static_cast<unsigned char>(text[text.size() - 1 - continuation]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return continuation + 1 < length;
}

// An element's name as a refusal shows it: UTF-8 as it is, any other byte as the Latin-1
// character it is in a one-byte encoding, and a control character as the replacement character.
std::string markupShown(std::string_view name) {
  std::string shown;
  const auto* at = reinterpret_cast<const unsigned char*>(name.data());
  const auto* const end = at + name.size();
  while (at < end) {
    auto [code, length] = *at < 0x80 ? std::pair<std::uint32_t, std::size_t>{*at, 1} : markupUtf8Character(at, end);
    // Not valid UTF-8 here, so this one byte is taken as its own Latin-1 code and decoding resumes
    // at the next: a lone 0xE9 is shown as U+00E9.
    if (length == 0) {
      code = *at;
      length = 1;
    }
    at += length;
    markupAppendUtf8(code < 0x20 || (code >= 0x7F && code < 0xA0) ? kMarkupReplacement : code, shown);
  }
  return shown;
}

// "<name> (line 12)".
std::string markupElement(std::string_view name, std::uint64_t line) {
  return "<" + markupShown(name) + ">" + markupLine(line);
}

}  // namespace

// Each limit is the largest count that still passes; the checks refuse the first one beyond it.
MarkupLimits::MarkupLimits(std::uint64_t maxLength, std::uint64_t maxAttributes, std::uint64_t maxTerms,
                           std::uint64_t maxDepth, std::uint64_t maxElements)
    : maxLength_(maxLength),
      maxAttributes_(maxAttributes),
      maxTerms_(maxTerms),
      maxDepth_(maxDepth),
      maxElements_(maxElements) {}

bool MarkupLimits::isTerm() const {
  // Any namespace prefix is dropped, so "mz:cvParam" counts as "cvParam".
  std::string_view local(name_);
  const auto colon = local.rfind(':');
  if (colon != std::string_view::npos) local.remove_prefix(colon + 1);
  return local == "cvParam" || local == "userParam" || local == "referenceableParamGroupRef";
}

void MarkupLimits::startElement() {
  // The count goes to the parent, still the innermost open element because the new one is not
  // pushed yet. Only direct children count; a parameter deeper down is charged to its own parent.
  if (depth_ > 0 && isTerm() && ++open_[depth_ - 1].terms > maxTerms_) {
    const Open& parent = open_[depth_ - 1];
    throw TavriException("The element " + markupElement(parent.name, parent.line) + " holds more than " +
                         std::to_string(maxTerms_) + " parameters.");
  }
  // depth_ is the number of elements already open, so with a limit of 100 the element that would
  // be level 101 is refused, before it takes a slot.
  if (depth_ >= maxDepth_) {
    throw TavriException("The element " + markupElement(name_, line_) + " is nested more than " +
                         std::to_string(maxDepth_) + " levels deep.");
  }
  // With three elements open the new one is at level 4, and open_[1] and open_[2] hold levels 2
  // and 3.
  const bool spectrum = depth_ == 3 && isSpectrumOfRun(name_, open_[1].name, open_[2].name);
  // Level 4 decides for everything below it. An element inside a spectrum of the run counts
  // towards that spectrum, any other towards the document, and the spectrum element itself towards
  // neither, so the number of spectra is not limited.
  if (depth_ > 3 && open_[3].spectrum) {
    if (++elementsInSpectrum_ > maxElements_) {
      throw TavriException("The element " + markupElement(open_[3].name, open_[3].line) + " holds more than " +
                           std::to_string(maxElements_) + " elements.");
    }
  } else if (!spectrum && ++elementsOutside_ > maxElements_) {
    throw TavriException("The document holds more than " + std::to_string(maxElements_) +
                         " elements outside its spectra: " + markupElement(name_, line_) + " is one too many.");
  }
  // The count starts afresh for each spectrum; one counter is enough because spectra of the run
  // cannot nest, all being at level 4.
  if (spectrum) elementsInSpectrum_ = 0;
  // Slots are added only when the nesting gets deeper than ever before. The reference below must
  // be taken after this, as growing the vector may move its elements.
  if (depth_ == open_.size()) open_.emplace_back();
  Open& opened = open_[depth_++];
  // A reused slot still holds an earlier element's data, so every field has to be set here.
  opened.name.assign(name_);
  opened.line = line_;
  opened.terms = 0;
  opened.spectrum = spectrum;
  // The counts of the previous start tag end here; from now on the tag state adds to this
  // element's.
  tagLength_ = 0;
  attributes_ = 0;
}

void MarkupLimits::appendShownName(const char* at, const char* stop) {
  // The name may arrive in several runs, one per read, and each call adds what still fits. With 63
  // bytes kept and a four-byte character next, one byte fits and the loop below adds the other
  // three, so the name ends at 67 bytes.
  const auto run = static_cast<std::size_t>(stop - at);
  std::size_t kept = 0;
  if (name_.size() < kMarkupLimitsShownName) {
    kept = std::min(run, kMarkupLimitsShownName - name_.size());
    name_.append(at, kept);
  }
  // The rest of a UTF-8 character that the cut splits.
  while (kept < run && (static_cast<unsigned char>(at[kept]) & 0xC0) == 0x80 && markupEndsInsideCharacter(name_)) {
    name_ += at[kept++];
  }
}

void MarkupLimits::endElement() {
  // An end tag with nothing open is ignored. The slot stays in open_ for the next element at this
  // level, and names are not compared.
  if (depth_ > 0) --depth_;
}

MarkupLimits::Encoding MarkupLimits::detectEncoding(const unsigned char* head) {
  // Reads as many bytes from head as the pattern has, up to four, so scan must have gathered that
  // many first.
  const auto starts = [head](std::initializer_list<unsigned char> bytes) {
    return std::equal(bytes.begin(), bytes.end(), head);
  };
  // Byte-order marks first; UTF-32's little-endian one begins as UTF-16's.
  if (starts({0x00, 0x00, 0xFE, 0xFF}) || starts({0x00, 0x00, 0x00, '<'})) return Encoding::utf32be;
  // The UTF-32 patterns must be tried before the UTF-16 ones: '<' 00 00 00 also begins with the
  // '<' 00 of little-endian UTF-16.
  if (starts({0xFF, 0xFE, 0x00, 0x00}) || starts({'<', 0x00, 0x00, 0x00})) return Encoding::utf32le;
  if (starts({0xFE, 0xFF}) || starts({0x00, '<'})) return Encoding::utf16be;
  if (starts({0xFF, 0xFE}) || starts({'<', 0x00})) return Encoding::utf16le;
  if (starts({0x4C, 0x6F, 0xA7, 0x94})) return Encoding::ebcdic;  // "<?xm"
  // Everything else is read byte by byte. A UTF-8 byte-order mark ends up here too and passes as
  // text before the first '<'.
  return Encoding::bytes;
}

template <typename Emit>
void MarkupLimits::decode(Decoding& decoding, const unsigned char* bytes, std::size_t size, Emit&& emit) const {
  // One byte is one character, so nothing carries over between reads and decoding is left
  // untouched.
  if (encoding_ == Encoding::ebcdic) {
    for (std::size_t index = 0; index < size; ++index) emit(kMarkupEbcdic[bytes[index]], index + 1);
    return;
  }
  const bool utf16 = encoding_ == Encoding::utf16le || encoding_ == Encoding::utf16be;
  const bool bigEndian = encoding_ == Encoding::utf16be || encoding_ == Encoding::utf32be;
  const std::size_t width = utf16 ? 2 : 4;
  // Puts the most significant byte first whatever the order in the document: little-endian 3C 00
  // reads 00, then 3C, and gives 0x3C.
  const auto unitAt = [width, bigEndian](const unsigned char* unit) {
    std::uint32_t code = 0;
    for (std::size_t byte = 0; byte < width; ++byte) code = (code << 8) | unit[bigEndian ? byte : width - 1 - byte];
    return code;
  };
  // One code unit that ends at byte end of the read.
  const auto unitEnds = [&](std::uint32_t code, std::size_t end) {
    const bool high = code >= 0xD800 && code < 0xDC00;
    const bool low = code >= 0xDC00 && code < 0xE000;
    // A waiting high surrogate is settled first. D83D followed by DE00 gives 0x10000 + (0x3D <<
    // 10) + 0x200, which is 0x1F600.
    if (utf16 && decoding.highSurrogate != 0) {
      if (low) {
        emit(0x10000 + ((decoding.highSurrogate - 0xD800) << 10) + (code - 0xDC00), end);
        decoding.highSurrogate = 0;
        return;
      }
      // A high surrogate alone: it ended before this unit, perhaps in an earlier read.
      emit(kMarkupReplacement, end >= width ? end - width : 0);
      // No return here: the current unit is still to be handled, and may itself be a high
      // surrogate that starts a new pair.
      decoding.highSurrogate = 0;
    }
    if (utf16 && high) {
      // Nothing is emitted yet, as the low half may come only with the next read.
      decoding.highSurrogate = code;
      return;
    }
    // What is left of the surrogates is a low one without its high in UTF-16, or either kind in
    // UTF-32, where they are never valid.
    emit(high || low || code > 0x10FFFF ? kMarkupReplacement : code, end);
  };
  // First completes the unit that the previous read split. If this read is too short even for
  // that, index reaches size and the loops below do nothing.
  std::size_t index = 0;
  while (decoding.unitBytes != 0 && index < size) {
    decoding.unit[decoding.unitBytes++] = bytes[index++];
    if (decoding.unitBytes == width) {
      decoding.unitBytes = 0;
      unitEnds(unitAt(decoding.unit), index);
    }
  }
  for (; index + width <= size; index += width) unitEnds(unitAt(bytes + index), index + width);
  // A unit that the next read completes.
  while (index < size) decoding.unit[decoding.unitBytes++] = bytes[index++];
}

void MarkupLimits::scan(const char* bytes, std::size_t size) {
  // Cleared on every call, so the value describes the latest refusal and not an earlier one.
  bytesBeforeRefusal_ = 0;
  if (encoding_ != Encoding::undetected) {
    scanEncoded(bytes, size);
    return;
  }
  // UTF-16 and UTF-32 tell themselves in the first four bytes, as EBCDIC does.
  head_.append(bytes, size);
  // Until four bytes have come nothing is scanned; they wait in head_ and are scanned together
  // with the read that completes them.
  if (head_.size() < 4) return;
  encoding_ = detectEncoding(reinterpret_cast<const unsigned char*>(head_.data()));
  std::string head;
  // Empties head_ as well, which is not used again once the encoding is known.
  head.swap(head_);
  // Bytes that came with earlier calls. A refusal after 10 bytes of the joined text, 3 of them
  // earlier, is reported as 7 of this read; one within the earlier bytes is reported as 0.
  const std::size_t earlier = head.size() - size;
  try {
    scanEncoded(head.data(), head.size());
  } catch (...) {
    bytesBeforeRefusal_ = bytesBeforeRefusal_ > earlier ? bytesBeforeRefusal_ - earlier : 0;
    throw;
  }
}

void MarkupLimits::scanEncoded(const char* bytes, std::size_t size) {
  if (encoding_ == Encoding::bytes) {
    scanBytes(bytes, size);
    return;
  }
  const auto* const raw = reinterpret_cast<const unsigned char*>(bytes);
  // A copy of the decoder's state before this read, since a refusal has to decode the same bytes
  // again from the same starting point.
  const Decoding before = decoding_;
  // Two bytes of UTF-16 give at most three of UTF-8, four of UTF-32 at most four, a byte of
  // EBCDIC at most two; a unit that the read before began and a lone surrogate add at most six.
  decoded_.resize(2 * size + 8);
  char* out = decoded_.data();
  decode(decoding_, raw, size, [&out](std::uint32_t code, std::size_t) { out = markupPutUtf8(code, out); });
  try {
    scanBytes(decoded_.data(), static_cast<std::size_t>(out - decoded_.data()));
  } catch (...) {
    // The refused byte among the decoded ones, back among the read's own: the characters that
    // end before it.
    const std::size_t refused = bytesBeforeRefusal_;
    std::size_t decoded = 0;
    std::size_t read = 0;
    // Replaying the read only on refusal spares the normal path from recording where each
    // character came from. With characters of two UTF-8 bytes and 5 decoded bytes before the
    // refusal, the totals run 2, 4, 6, so the read's position after the second character is kept.
    Decoding again = before;
    decode(again, raw, size, [&](std::uint32_t code, std::size_t end) {
      decoded += markupUtf8Length(code);
      if (decoded <= refused) read = end;
    });
    bytesBeforeRefusal_ = read;
    throw;
  }
}

void MarkupLimits::scanBytes(const char* bytes, std::size_t size) {
  const char* at = bytes;
  const char* const end = bytes + size;
  try {
    // Each state consumes what it can and either switches state or returns at the end of the read;
    // the next call resumes in the same state.
    while (at < end) {
      switch (state_) {
        case State::text: {
          const auto* found = static_cast<const char*>(std::memchr(at, '<', static_cast<std::size_t>(end - at)));
          const char* stop = found ? found : end;
          line_ += static_cast<std::uint64_t>(std::count(at, stop, '\n'));
          if (!found) return;
          at = found + 1;
          state_ = State::open;
          // An empty opening_ tells the open state that it is looking at the first byte after '<'.
          opening_.clear();
          break;
        }
        case State::value: {
          // Only the quote that opened the value ends it, so '>', '<' and the other kind of quote
          // pass as part of the value.
          const auto* found = static_cast<const char*>(std::memchr(at, quote_, static_cast<std::size_t>(end - at)));
          const char* stop = found ? found : end;
          // Added up before the check on found, so a value spread over many reads is refused as
          // soon as its sum passes the limit, without waiting for its closing quote.
          valueLength_ += static_cast<std::uint64_t>(stop - at);
          line_ += static_cast<std::uint64_t>(std::count(at, stop, '\n'));
          if (valueLength_ > maxLength_) {
            const Open& element = open_[depth_ - 1];
            throw TavriException("An attribute of the element " + markupElement(element.name, element.line) +
                                 " is longer than " + std::to_string(maxLength_) + " bytes.");
          }
          if (!found) return;
          at = found + 1;
          // The last byte of the tag is now the quote, so the slash in <a b="x/"> does not make
          // the element look empty.
          previous_ = quote_;
          state_ = State::tag;
          break;
        }
        case State::name: {
          const char* stop = markupFind(at, end, kMarkupNameStops);
          nameLength_ += static_cast<std::uint64_t>(stop - at);
          if (nameLength_ > maxLength_) {
            throw TavriException("The name of the element at line " + std::to_string(line_) + " is longer than " +
                                 std::to_string(maxLength_) + " bytes.");
          }
          if (name_.size() < kMarkupLimitsShownName + 3) appendShownName(at, stop);
          at = stop;
          // At the end of the read the name may still go on, so the element is not opened yet.
          // Otherwise the byte that ended the name is left for the tag state.
          if (at == end) return;
          if (endTag_) {
            endElement();
          } else {
            startElement();
          }
          // Without this the slash of "<a/>" would still be remembered at the '>' of a following
          // "<b>", which has no byte in between to replace it, and b would be closed at once.
          previous_ = 0;
          state_ = State::tag;
          break;
        }
        case State::tag: {
          const char* stop = markupFind(at, end, kMarkupTagStops);
          // Kept across reads, so "/>" is recognised even when the read ends between its two
          // bytes.
          if (stop > at) previous_ = stop[-1];
          tagLength_ += static_cast<std::uint64_t>(stop - at);
          if (tagLength_ > maxLength_) {
            const Open& element = open_[depth_ - 1];
            throw TavriException("The start tag of the element " + markupElement(element.name, element.line) +
                                 " is longer than " + std::to_string(maxLength_) + " bytes outside its attributes' values.");
          }
          at = stop;
          if (at == end) return;
          const char c = *at++;
          if (c == '\n') {
            ++line_;
            // The line end is a stop and so not part of the run counted above; it is added here by
            // itself.
            ++tagLength_;
            previous_ = c;
          } else if (c == '>') {
            // An empty element ends with its start tag.
            if (!endTag_ && previous_ == '/') endElement();
            state_ = State::text;
          } else {
            // The opening quote stands for its attribute. The closing one is consumed in the value
            // state and never gets here, so each value counts once.
            if (!endTag_ && ++attributes_ > maxAttributes_) {
              const Open& element = open_[depth_ - 1];
              throw TavriException("The element " + markupElement(element.name, element.line) + " has more than " +
                                   std::to_string(maxAttributes_) + " attributes.");
            }
            quote_ = c;
            valueLength_ = 0;
            state_ = State::value;
          }
          break;
        }
        case State::open: {
          const char c = *at++;
          if (c == '\n') ++line_;
          if (opening_.empty() && c == '/') {
            endTag_ = true;
            name_.clear();
            nameLength_ = 0;
            state_ = State::name;
          } else if (opening_.empty() && c == '?') {
            skipEnd_ = "?>";
            skipMatched_ = 0;
            state_ = State::skip;
          } else if (!opening_.empty() || c == '!') {
            // Gathers the bytes after '<' from the '!' on until they tell a comment, a CDATA
            // section or a declaration apart.
            opening_ += c;
            const std::string_view opening(opening_);
            if (opening == "!--") {
              skipEnd_ = "-->";
            } else if (opening == "![CDATA[") {
              skipEnd_ = "]]>";
            } else if (std::string_view("!--").substr(0, opening.size()) == opening ||
                       std::string_view("![CDATA[").substr(0, opening.size()) == opening) {
              // Still the beginning of "!--" or "![CDATA[": the state stays open and the next byte
              // decides, in this read or a later one. "!D" of a DOCTYPE fits neither and becomes a
              // declaration.
              break;
            } else {
              // A declaration: it ends at its first '>'; one inside its internal subset leaves the
              // rest to be read as text and further declarations, which is as good.
              skipEnd_ = ">";
            }
            skipMatched_ = 0;
            state_ = State::skip;
          } else {
            endTag_ = false;
            name_.clear();
            nameLength_ = 0;
            --at;  // the name's first byte
            state_ = State::name;
          }
          break;
        }
        case State::skip: {
          const char c = *at++;
          if (c == '\n') ++line_;
          const std::size_t endSize = std::strlen(skipEnd_);
          if (c == skipEnd_[skipMatched_]) {
            if (++skipMatched_ == endSize) state_ = State::text;
          } else if (skipMatched_ >= 2 && endSize == 3 && c == skipEnd_[0] && skipEnd_[0] == skipEnd_[1]) {
            // "--->" or "]]]>": the last two still begin the end.
          } else {
            skipMatched_ = c == skipEnd_[0] ? 1 : 0;
          }
          break;
        }
      }
    }
  } catch (...) {
    // Counted from the start of the bytes given to this call; scanEncoded and scan translate it
    // when those are not the caller's own.
    bytesBeforeRefusal_ = static_cast<std::size_t>(at - bytes);
    throw;
  }
}

}  // namespace tavri::ms::importer

#include "tavri/ms/importer/MarkupLimits.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "tavri/TavriException.h"

namespace tavri::ms::importer {

namespace {

// Names are kept this long for the refusal; the rest is only counted.
constexpr std::size_t kMarkupLimitsShownName = 64;

// The bytes a start tag is read up to: a value's quote, its end, a line's end.
constexpr std::array<bool, 256> markupTagStops() {
  std::array<bool, 256> stops{};
  stops['"'] = stops['\''] = stops['>'] = stops['\n'] = true;
  return stops;
}
constexpr std::array<bool, 256> kMarkupTagStops = markupTagStops();

// The bytes an element's name ends at.
constexpr std::array<bool, 256> markupNameStops() {
  std::array<bool, 256> stops{};
  stops[' '] = stops['\t'] = stops['\r'] = stops['\n'] = stops['/'] = stops['>'] = true;
  return stops;
}
constexpr std::array<bool, 256> kMarkupNameStops = markupNameStops();

const char* markupFind(const char* at, const char* end, const std::array<bool, 256>& stops) {
  while (at < end && !stops[static_cast<unsigned char>(*at)]) ++at;
  return at;
}

std::string markupLine(std::uint64_t line) { return " (line " + std::to_string(line) + ")"; }

}  // namespace

MarkupLimits::MarkupLimits(std::uint64_t maxLength, std::uint64_t maxAttributes, std::uint64_t maxTerms,
                           std::uint64_t maxDepth, std::uint64_t maxElements)
    : maxLength_(maxLength),
      maxAttributes_(maxAttributes),
      maxTerms_(maxTerms),
      maxDepth_(maxDepth),
      maxElements_(maxElements) {}

bool MarkupLimits::isTerm() const {
  std::string_view local(name_);
  const auto colon = local.rfind(':');
  if (colon != std::string_view::npos) local.remove_prefix(colon + 1);
  return local == "cvParam" || local == "userParam" || local == "referenceableParamGroupRef";
}

void MarkupLimits::startElement() {
  if (depth_ > 0 && isTerm() && ++open_[depth_ - 1].terms > maxTerms_) {
    const Open& parent = open_[depth_ - 1];
    throw TavriException("The element <" + parent.name + ">" + markupLine(parent.line) + " holds more than " +
                         std::to_string(maxTerms_) + " parameters.");
  }
  if (depth_ >= maxDepth_) {
    throw TavriException("The element <" + name_ + ">" + markupLine(line_) + " is nested more than " +
                         std::to_string(maxDepth_) + " levels deep.");
  }
  const bool spectrum = depth_ == 3 && isSpectrumOfRun(name_, open_[1].name, open_[2].name);
  if (depth_ > 3 && open_[3].spectrum) {
    if (++elementsInSpectrum_ > maxElements_) {
      throw TavriException("The element <" + open_[3].name + ">" + markupLine(open_[3].line) + " holds more than " +
                           std::to_string(maxElements_) + " elements.");
    }
  } else if (!spectrum && ++elementsOutside_ > maxElements_) {
    throw TavriException("The document holds more than " + std::to_string(maxElements_) +
                         " elements outside its spectra: <" + name_ + ">" + markupLine(line_) + " is one too many.");
  }
  if (spectrum) elementsInSpectrum_ = 0;
  if (depth_ == open_.size()) open_.emplace_back();
  Open& opened = open_[depth_++];
  opened.name.assign(name_);
  opened.line = line_;
  opened.terms = 0;
  opened.spectrum = spectrum;
  tagLength_ = 0;
  attributes_ = 0;
}

void MarkupLimits::endElement() {
  if (depth_ > 0) --depth_;
}

void MarkupLimits::scan(const char* bytes, std::size_t size) {
  const char* at = bytes;
  const char* const end = bytes + size;
  while (at < end) {
    switch (state_) {
      case State::text: {
        const auto* found = static_cast<const char*>(std::memchr(at, '<', static_cast<std::size_t>(end - at)));
        const char* stop = found ? found : end;
        line_ += static_cast<std::uint64_t>(std::count(at, stop, '\n'));
        if (!found) return;
        at = found + 1;
        state_ = State::open;
        opening_.clear();
        break;
      }
      case State::value: {
        const auto* found = static_cast<const char*>(std::memchr(at, quote_, static_cast<std::size_t>(end - at)));
        const char* stop = found ? found : end;
        valueLength_ += static_cast<std::uint64_t>(stop - at);
        line_ += static_cast<std::uint64_t>(std::count(at, stop, '\n'));
        if (valueLength_ > maxLength_) {
          const Open& element = open_[depth_ - 1];
          throw TavriException("An attribute of the element <" + element.name + ">" + markupLine(element.line) +
                               " is longer than " + std::to_string(maxLength_) + " bytes.");
        }
        if (!found) return;
        at = found + 1;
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
        if (name_.size() < kMarkupLimitsShownName) {
          name_.append(at, std::min<std::size_t>(static_cast<std::size_t>(stop - at), kMarkupLimitsShownName));
        }
        at = stop;
        if (at == end) return;
        if (endTag_) {
          endElement();
        } else {
          startElement();
        }
        previous_ = 0;
        state_ = State::tag;
        break;
      }
      case State::tag: {
        const char* stop = markupFind(at, end, kMarkupTagStops);
        if (stop > at) previous_ = stop[-1];
        tagLength_ += static_cast<std::uint64_t>(stop - at);
        if (tagLength_ > maxLength_) {
          const Open& element = open_[depth_ - 1];
          throw TavriException("The start tag of the element <" + element.name + ">" + markupLine(element.line) +
                               " is longer than " + std::to_string(maxLength_) + " bytes outside its attributes' values.");
        }
        at = stop;
        if (at == end) return;
        const char c = *at++;
        if (c == '\n') {
          ++line_;
          ++tagLength_;
          previous_ = c;
        } else if (c == '>') {
          // An empty element ends with its start tag.
          if (!endTag_ && previous_ == '/') endElement();
          state_ = State::text;
        } else {
          if (!endTag_ && ++attributes_ > maxAttributes_) {
            const Open& element = open_[depth_ - 1];
            throw TavriException("The element <" + element.name + ">" + markupLine(element.line) + " has more than " +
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
          opening_ += c;
          const std::string_view opening(opening_);
          if (opening == "!--") {
            skipEnd_ = "-->";
          } else if (opening == "![CDATA[") {
            skipEnd_ = "]]>";
          } else if (std::string_view("!--").substr(0, opening.size()) == opening ||
                     std::string_view("![CDATA[").substr(0, opening.size()) == opening) {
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
}

}  // namespace tavri::ms::importer

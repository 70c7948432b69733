/*
 * Converts a merge list to blank-separated text and back. The first token carries the step count,
 * and three tokens per step follow: two cluster indices and a height, so a single step may read
 * "NoRemove:1 0 1 0.5 ". Reading splits the whole text first, then compares the count with the
 * number of tokens, and only then parses the steps, which keeps the token indices of the last loop
 * in bounds. Malformed text ends in a TavriException.
 */
#include "tavri/ms/MergeListText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <sstream>
#include <vector>

#include "tavri/TavriException.h"
#include "tavri/utils/StringUtils.h"

namespace tavri::ms {

namespace {

constexpr std::size_t kMergeListPrefixLength = 9;  // "NoRemove:"

[[noreturn]] void mergeListFail(const std::string& problem) { throw TavriException("Invalid merge list: " + problem); }

std::vector<std::string> mergeListTokens(const std::string& text) {
  std::vector<std::string> tokens;
  std::size_t position = 0;
  const char* blanks = " \t\r\n\f\v";
  while (true) {
    const std::size_t begin = text.find_first_not_of(blanks, position);
    if (begin == std::string::npos) break;
    const std::size_t end = text.find_first_of(blanks, begin);
    tokens.push_back(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
    if (end == std::string::npos) break;
    position = end;
  }
  return tokens;
}

std::size_t mergeListIndex(const std::string& token, std::size_t step) {
  std::uint64_t value = 0;
  const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
  // from_chars stops at the first character that does not fit, so the end pointer must be compared
  // to reject "12x" or "1.5"; "-1" fails as the type is unsigned.
  if (result.ec != std::errc() || result.ptr != token.data() + token.size()) {
    mergeListFail("step " + std::to_string(step) + " names cluster \"" + token + "\", which is not an index");
  }
  return static_cast<std::size_t>(value);
}

float mergeListHeight(const std::string& token, std::size_t step) {
  double value = 0.0;
  const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
  // Of "1.#INF" only "1." is read, so the token falls through to the spellings below; "1e999" is
  // out of range, matches none of them and is rejected.
  if (result.ec == std::errc() && result.ptr == token.data() + token.size()) return static_cast<float>(value);
  // How other platforms' runtimes print NaN and infinity ("-nan(ind)", "1.#QNAN", "1.#INF").
  const std::string lower = utils::toLowerCase(token);
  if (lower.find("nan") != std::string::npos || lower.find("#ind") != std::string::npos) {
    return std::numeric_limits<float>::quiet_NaN();
  }
  if (lower.find("#inf") != std::string::npos) {
    return lower[0] == '-' ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  }
  mergeListFail("step " + std::to_string(step) + " has the height \"" + token + "\", which is not a number");
}

}  // namespace

std::string writeMergeList(const math::clustering::MergeList& mergeList) {
  std::ostringstream text;
  // A global locale could group digits or print a decimal comma, which from_chars does not read
  // back.
  text.imbue(std::locale::classic());
  text << "NoRemove:" << mergeList.size() << ' ';
  for (const auto& step : mergeList) {
    text << static_cast<std::uint64_t>(step.first) << ' ' << static_cast<std::uint64_t>(step.second) << ' '
         << step.height << ' ';
  }
  return text.str();
}

math::clustering::MergeList readMergeList(std::string text) {
  const auto tokens = mergeListTokens(text);
  if (tokens.empty()) mergeListFail("the text is empty");
  const std::string& header = tokens.front();
  // The prefix itself is not compared: only what follows its nine characters counts.
  double announced = 0.0;
  // The minimum keeps the pointer inside a header shorter than the prefix; the size test below
  // then rejects it.
  const char* countBegin = header.data() + std::min(header.size(), kMergeListPrefixLength);
  const char* countEnd = header.data() + header.size();
  const auto result = std::from_chars(countBegin, countEnd, announced);
  // The finiteness test is needed because from_chars accepts "inf" and "nan" as numbers.
  if (header.size() <= kMergeListPrefixLength || result.ec != std::errc() || result.ptr != countEnd ||
      !std::isfinite(announced) || announced < 0.0) {
    mergeListFail("the header \"" + header + "\" holds no step count");
  }
  // Divided as doubles so that leftover values show: 6 values give 2 steps, 7 give 2.33, which no
  // whole count equals.
  const double available = static_cast<double>(tokens.size() - 1) / 3.0;
  const double count = std::trunc(announced);
  if (count != available) {
    // The cap keeps the cast within 64 bits when a huge count is announced.
    mergeListFail("the header announces " + std::to_string(static_cast<std::uint64_t>(std::min(count, 1e19))) +
                  " steps, but " + std::to_string(tokens.size() - 1) + " values follow");
  }
  math::clustering::MergeList mergeList;
  for (std::size_t step = 0; step < static_cast<std::size_t>(count); ++step) {
    // Token 0 is the header, so the second step (step = 1) takes tokens 4, 5 and 6; messages count
    // steps from 1.
    const std::size_t first = mergeListIndex(tokens[1 + 3 * step], step + 1);
    const std::size_t second = mergeListIndex(tokens[2 + 3 * step], step + 1);
    const float height = mergeListHeight(tokens[3 + 3 * step], step + 1);
    mergeList.emplace_back(first, second, height);
  }
  return mergeList;
}

}  // namespace tavri::ms

#include "Tagging/DictionaryFile.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "tavri/utils/Encoding.h"
#include "tavri/utils/tagging/Dictionary.h"

namespace {

constexpr unsigned long long kDictionaryFileScanMaxNumber = 1ULL << 60;

// Walks the archive's layout only to see that every count and string length fits into the
// rest of the text: the archive reader would otherwise allocate whatever a forged file asks.
class DictionaryFileScan {
public:
  explicit DictionaryFileScan(const std::string& text) : text_(text) {}

  void run() {
    skipString();  // signature
    number();      // library version
    classRecord();  // dictionary
    classRecord();  // tag list
    const auto tags = count(4);
    for (unsigned long long k = 0; k < tags; ++k) {
      if (k == 0) {
        classRecord();  // tag
        classRecord();  // filter base
        filterBaseSeen_ = true;
      }
      filterBase();
    }
    classRecord();  // rule-filter list
    const auto filters = count(6);
    bool ruleListSeen = false;
    bool ruleSeen = false;
    for (unsigned long long k = 0; k < filters; ++k) {
      if (k == 0) classRecord();  // rule filter
      if (!filterBaseSeen_) {
        classRecord();
        filterBaseSeen_ = true;
      }
      filterBase();
      if (!ruleListSeen) {
        classRecord();
        ruleListSeen = true;
      }
      const auto rules = count(4);
      for (unsigned long long r = 0; r < rules; ++r) {
        if (!ruleSeen) {
          classRecord();
          ruleSeen = true;
        }
        number();  // type
        number();  // target id
      }
      number();  // mode
    }
    number();  // next id
  }

private:
  [[noreturn]] static void fail() { throw std::runtime_error("The file is not a tag dictionary."); }

  void skipSpaces() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }

  unsigned long long number() {
    skipSpaces();
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    const std::size_t start = pos_;
    unsigned long long value = 0;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      if (value > kDictionaryFileScanMaxNumber) fail();  // beyond every field's type
      value = value * 10 + static_cast<unsigned long long>(text_[pos_] - '0');
      ++pos_;
    }
    if (pos_ == start) fail();
    return value;
  }

  void classRecord() {
    number();
    number();
  }

  // Each element takes at least this many characters of the rest.
  unsigned long long count(unsigned long long leastLength) {
    const auto n = number();
    number();  // item version
    if (n > (text_.size() - pos_) / leastLength) fail();
    return n;
  }

  void skipString() {
    const auto length = number();
    ++pos_;  // the one space before the bytes
    if (pos_ > text_.size() || length > text_.size() - pos_) fail();
    pos_ += length;
  }

  void filterBase() {
    skipString();
    number();  // id
  }

  const std::string& text_;
  std::size_t pos_ = 0;
  bool filterBaseSeen_ = false;
};

}  // namespace

std::unique_ptr<tavri::utils::tagging::Dictionary> readDictionaryFile(const std::string& path) {
  std::ifstream in(tavri::utils::utf8ToLocal8Bit(path), std::ios::binary);
  if (!in) throw std::runtime_error(std::strerror(errno));
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw std::runtime_error(std::strerror(errno));
  DictionaryFileScan(text).run();
  auto dictionary = std::make_unique<tavri::utils::tagging::Dictionary>();
  try {
    dictionary->fromArchiveText(text);
  } catch (const std::exception&) {
    throw std::runtime_error("The file is not a tag dictionary.");
  }
  return dictionary;
}

void writeDictionaryFile(const tavri::utils::tagging::Dictionary& dictionary, const std::string& path) {
  const std::string text = dictionary.toArchiveText();
  std::ofstream out(tavri::utils::utf8ToLocal8Bit(path), std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error(std::strerror(errno));
  out << text;
  out.flush();
  if (!out) throw std::runtime_error(std::strerror(errno));
}

#pragma once

#include <fstream>
#include <iterator>
#include <locale>
#include <sstream>
#include <streambuf>
#include <string>

namespace tavri::ms::exporter::imzml::test {

inline std::string exportFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// While it lives, the process's C++ locale writes "," as the decimal point and groups thousands
/// with ".", as a German user's would.
class CommaDecimalLocale {
public:
  CommaDecimalLocale() : previous_(std::locale::global(std::locale(std::locale::classic(), new Punctuation))) {}
  ~CommaDecimalLocale() { std::locale::global(previous_); }
  CommaDecimalLocale(const CommaDecimalLocale&) = delete;
  CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

private:
  struct Punctuation : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
  };
  std::locale previous_;
};

/// Takes the first `capacity` bytes, then fails every write, like a full disk.
class FullDiskBuffer : public std::streambuf {
public:
  explicit FullDiskBuffer(std::size_t capacity) : capacity_(capacity) {}
  std::string written;

protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (written.size() >= capacity_) return traits_type::eof();
    written.push_back(traits_type::to_char_type(c));
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const std::size_t room = capacity_ - std::min(capacity_, written.size());
    const std::size_t taken = std::min(room, static_cast<std::size_t>(n));
    written.append(s, taken);
    return static_cast<std::streamsize>(taken);
  }

private:
  std::size_t capacity_;
};

}  // namespace tavri::ms::exporter::imzml::test

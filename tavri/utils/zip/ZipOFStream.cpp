#include "tavri/utils/zip/ZipOFStream.h"

#include <boost/iostreams/categories.hpp>
#include <boost/iostreams/filter/zlib.hpp>

#include "tavri/TavriException.h"
#include "tavri/utils/Encoding.h"
#include "tavri/utils/Logger.h"

namespace tavri::utils::zip {
namespace {

const Logger& zipOFStreamLog() {
  static const Logger logger("ZipOFStream");
  return logger;
}

boost::iostreams::zlib_params zipOFStreamParams() {
  boost::iostreams::zlib_params params;
  params.level = boost::iostreams::zlib::default_compression;
  params.method = boost::iostreams::zlib::deflated;
  params.window_bits = 15;
  params.mem_level = 8;
  params.strategy = boost::iostreams::zlib::default_strategy;
  params.noheader = false;
  params.calculate_crc = false;
  return params;
}

// Writes into the file stream and fails loudly on a short write (a full disk), where a plain
// stream buffer would make the compressor retry for ever.
class ZipOFStreamFileSink {
public:
  using char_type = char;
  using category = boost::iostreams::sink_tag;

  explicit ZipOFStreamFileSink(std::ofstream& file) : file_(&file) {}

  std::streamsize write(const char* data, std::streamsize count) {
    file_->write(data, count);
    if (!*file_) throw std::ios_base::failure("unable to write compressed data");
    return count;
  }

private:
  std::ofstream* file_;
};

}  // namespace

ZipOFStream::ZipOFStream(const std::string& path)
    : file_(utf8ToLocal8Bit(path), std::ios::out | std::ios::binary | std::ios::trunc) {
  if (!file_) {
    setstate(std::ios::failbit);
    return;
  }
  push(boost::iostreams::zlib_compressor(zipOFStreamParams(), 4096));
  push(ZipOFStreamFileSink(file_), 4096);
}

ZipOFStream::~ZipOFStream() {
  if (closed_) return;
  try {
    close();
  } catch (const std::exception& error) {
    zipOFStreamLog().error() << error.what();
  }
}

void ZipOFStream::close() {
  if (closed_) return;
  closed_ = true;
  bool ok = static_cast<bool>(file_) && !fail();
  try {
    // Popping the compressor flushes it and writes the last deflate block and the trailer.
    if (!empty()) {
      strict_sync();
      reset();
    }
  } catch (const std::exception&) {
    ok = false;
  }
  if (file_.is_open()) {
    file_.flush();
    ok = ok && static_cast<bool>(file_);
    file_.close();
    ok = ok && !file_.fail();
  } else {
    ok = false;
  }
  if (!ok) {
    setstate(std::ios::badbit);
    throw TavriException("Unable to write compressed file");
  }
}

}  // namespace tavri::utils::zip

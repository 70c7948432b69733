#include "tavri/utils/zip/ZipIFStream.h"

#include <boost/iostreams/filter/zlib.hpp>
#include <boost/iostreams/operations.hpp>

#include "tavri/utils/Encoding.h"

namespace tavri::utils::zip {
namespace {

// zlib's decompressor takes a file that ends before the stream's trailer as a normal end.
// This filter sits above it and turns such an end into a read error (bad stream state).
class ZipIFStreamEndCheck : public boost::iostreams::multichar_input_filter {
public:
  explicit ZipIFStreamEndCheck(boost::iostreams::filtering_istream& chain) : chain_(&chain) {}

  template <typename Source>
  std::streamsize read(Source& source, char* buffer, std::streamsize count) {
    const std::streamsize result = boost::iostreams::read(source, buffer, count);
    if (result == -1 && !chain_->component<boost::iostreams::zlib_decompressor>(1)->eof()) {
      throw std::ios_base::failure("compressed data ends early");
    }
    return result;
  }

private:
  boost::iostreams::filtering_istream* chain_;
};

}  // namespace

ZipIFStream::ZipIFStream(const std::string& path) : file_(utf8ToLocal8Bit(path), std::ios::in | std::ios::binary) {
  if (!file_) {
    setstate(std::ios::failbit);
    return;
  }
  boost::iostreams::zlib_params params;
  params.window_bits = 15;
  push(ZipIFStreamEndCheck(*this));
  push(boost::iostreams::zlib_decompressor(params, 4096));
  push(file_, 4096);
}

ZipIFStream::~ZipIFStream() {
  file_.close();
  try {
    reset();
  } catch (...) {
    // Nothing is left to report on a stream being discarded.
  }
}

}  // namespace tavri::utils::zip

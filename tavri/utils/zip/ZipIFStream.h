#pragma once

#include <boost/iostreams/filtering_stream.hpp>  // for the stream base
#include <fstream>
#include <string>

namespace tavri::utils::zip {

/// An input stream over a file that holds one zlib stream. A file that cannot be opened leaves
/// the stream failed; corrupt or truncated data makes reads fail (bad state).
class ZipIFStream : public boost::iostreams::filtering_istream {
public:
  explicit ZipIFStream(const std::string& path);
  ~ZipIFStream() override;

private:
  std::ifstream file_;
};

}  // namespace tavri::utils::zip

#pragma once

#include <boost/iostreams/filtering_stream.hpp>  // for the stream base
#include <fstream>
#include <string>

namespace tavri::utils::zip {

/// An output stream whose bytes go into a file as exactly one zlib stream (RFC 1950).
/// A file that cannot be opened leaves the stream failed; callers test the state.
class ZipOFStream : public boost::iostreams::filtering_ostream {
public:
  explicit ZipOFStream(const std::string& path);
  /// Finishes the stream if close() was not called; errors there are only logged.
  ~ZipOFStream() override;

  /// Writes the last block and the checksum and closes the file. Throws TavriException when
  /// the file could not be opened or not be completely written; afterwards the file is a
  /// complete zlib stream.
  void close();

private:
  std::ofstream file_;
  bool closed_ = false;
};

}  // namespace tavri::utils::zip

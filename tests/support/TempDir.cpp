/*
 * Creates a uniquely named folder under the system's temporary directory and deletes it on
 * destruction.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <stdexcept>

namespace tavri::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tavri-test-XXXXXX").string();
  // mkdtemp overwrites the X's in pattern with the name it chose.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace tavri::test

/*
 * Checks the order of places where a shared library is looked for, then loads the system's math
 * library for real. The search order is tested as a plain list of paths, with nothing loaded. The
 * second test takes one object through loading, symbol lookup, move, release and a failed load.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tavri/platform/SharedLibrary.h"

namespace tavri::platform {
namespace {

struct SearchCase {
  const char* name;
  std::string overrideValue;
  std::string programFolder;
  std::vector<std::string> expected;
};

// GoogleTest finds this by its name and the argument's namespace, and prints the case's name
// instead of its raw bytes.
void PrintTo(const SearchCase& c, std::ostream* out) { *out << c.name; }

class SharedLibrarySearch : public testing::TestWithParam<SearchCase> {};

TEST_P(SharedLibrarySearch, TriesOverrideThenProgramFolderThenTheLoader) {
  EXPECT_EQ(SharedLibrary::searchPaths("libreader.so", GetParam().overrideValue, GetParam().programFolder),
            GetParam().expected);
}

// An override drops the other places altogether; an empty program folder leaves just the bare
// name, which the loader looks up itself.
INSTANTIATE_TEST_SUITE_P(
    Platform, SharedLibrarySearch,
    testing::Values(SearchCase{"OverrideOnly", "/opt/other.so", "/usr/bin", {"/opt/other.so"}},
                    SearchCase{"ProgramFolderFirst", "", "/usr/bin", {"/usr/bin/libreader.so", "libreader.so"}},
                    SearchCase{"UnknownProgramFolder", "", "", {"libreader.so"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SharedLibrary, LoadsFindsAndReleases) {
  ::unsetenv("TAVRI_TEST_LIBRARY");
  SharedLibrary library;
  EXPECT_FALSE(library.isLoaded());
  EXPECT_EQ(library.findSymbol("cos"), nullptr);
  ASSERT_TRUE(library.load("libm.so.6", "TAVRI_TEST_LIBRARY"));
  EXPECT_EQ(library.getLoadedPath(), "libm.so.6");
  EXPECT_NE(library.findSymbol("cos"), nullptr);
  EXPECT_EQ(library.findSymbol("no_such_symbol_here"), nullptr);

  SharedLibrary moved(std::move(library));
  // Reading the moved-from object is intended: it must have given up the library, so that just one
  // object releases it.
  EXPECT_FALSE(library.isLoaded());
  EXPECT_TRUE(moved.isLoaded());
  moved.release();
  EXPECT_FALSE(moved.isLoaded());
  EXPECT_EQ(moved.getLoadedPath(), "");

  // An override that names nothing loadable is not replaced by the library found elsewhere.
  ::setenv("TAVRI_TEST_LIBRARY", "/nonexistent/libm.so.6", 1);
  EXPECT_FALSE(moved.load("libm.so.6", "TAVRI_TEST_LIBRARY"));
  ::unsetenv("TAVRI_TEST_LIBRARY");
}

}  // namespace
}  // namespace tavri::platform

/*
 * Builds an import project for a single imzML file, runs it with ImportProjectRunner and returns
 * the storage. The target's parent folder is the base path and the file's stem names the source.
 */
#include "tests/tavri/ms/importproject/ImportedImzml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/importproject/ImportProjectRunner.h"
#include "tests/support/RecordingCallback.h"
#include "tests/tavri/ms/importproject/ImportProjectFixture.h"

namespace tavri::test {

std::shared_ptr<ms::IStorage> importImzml(const std::filesystem::path& imzml, const std::filesystem::path& target,
                                          double pixelSize) {
  auto project = ms::importproject::test::importProjectInto(target.parent_path(), target);
  project.addSource("k", ms::importproject::test::imzmlSourceDescription(imzml.stem().string(), imzml, pixelSize));
  RecordingCallback callback;
  ms::importproject::ImportProjectRunner runner;
  auto storage = runner.run(project, callback);
  // ASSERT_NE doesn't compile in a function that returns a value, so the test goes on after a
  // failure and the caller has to check for null.
  EXPECT_NE(storage, nullptr) << "Import of " << imzml << " failed: " << testing::PrintToString(callback.errors_);
  return storage;
}

}  // namespace tavri::test

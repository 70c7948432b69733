#include "tests/tavri/ms/importproject/ImportedImzml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavri/NoCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/importproject/ImportProjectRunner.h"
#include "tests/tavri/ms/importproject/ImportProjectFixture.h"

namespace tavri::test {

namespace {

// Keeps the first error, which a failing test shows.
class ImportedImzmlCallback : public NoCallback {
public:
  const std::string& firstError() const { return firstError_; }

protected:
  void onError(const std::string& text) override {
    if (firstError_.empty()) firstError_ = text;
  }

private:
  std::string firstError_;
};

}  // namespace

std::shared_ptr<ms::IStorage> importImzml(const std::filesystem::path& imzml, const std::filesystem::path& target,
                                          double pixelSize) {
  auto project = ms::importproject::test::importProjectInto(target.parent_path(), target);
  project.addSource("k", ms::importproject::test::imzmlSourceDescription(imzml.stem().string(), imzml, pixelSize));
  ImportedImzmlCallback callback;
  ms::importproject::ImportProjectRunner runner;
  auto storage = runner.run(project, callback);
  EXPECT_NE(storage, nullptr) << "Import of " << imzml << " failed: " << callback.firstError();
  return storage;
}

}  // namespace tavri::test

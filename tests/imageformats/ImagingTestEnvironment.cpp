// The test process starts libvips as the program does, and finds the "vips" plug-in where the
// program finds it: in the build's bin folder.
#include <QCoreApplication>

#include <gtest/gtest.h>
#include <vips/vips.h>

namespace {

class ImagingTestEnvironment : public testing::Environment {
public:
  void SetUp() override {
    ASSERT_EQ(VIPS_INIT("tavri_gui_registration_tests"), 0);
    QCoreApplication::addLibraryPath(TAVRI_PLUGIN_DIR);
  }
  void TearDown() override { vips_shutdown(); }
};

const testing::Environment* const imagingTestEnvironment =
    testing::AddGlobalTestEnvironment(new ImagingTestEnvironment);

}  // namespace

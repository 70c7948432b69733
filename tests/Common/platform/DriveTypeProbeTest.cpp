/*
 * Checks that the drive type of a file is asked for by its folder, first with a recording probe,
 * then with the real lookup.
 */
#include "Common/platform/DriveTypeProbe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/TempDir.h"

namespace {

TEST(DriveTypeProbe, AsksAboutTheFilesFolder) {
  tavri::test::TempDir dir;
  std::string asked;
  DriveTypeProbe::setProbe([&asked](const std::string& folder) {
    asked = folder;
    return tavri::utils::DriveType::Network;
  });
  EXPECT_EQ(DriveTypeProbe::probe(QString::fromStdString(dir.file("p.tvl"))), tavri::utils::DriveType::Network);
  EXPECT_EQ(std::filesystem::path(asked), dir.path());
  // An empty function restores the real lookup; left installed, the probe would keep a reference
  // to the local string after the test ends.
  DriveTypeProbe::setProbe({});
  EXPECT_EQ(DriveTypeProbe::probe(QString::fromStdString(dir.file("p.tvl"))),
            tavri::utils::getDriveType(dir.path().string()));
}

}  // namespace

#include "src/TavriApplication.h"

#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tests/support/LogCapture.h"
#include "tests/support/gui/ModalBoxAnswerer.h"

namespace {

using testing::ElementsAre;
using testing::StartsWith;

struct EscapingCase {
  const char* name;
  bool developerDetails;
  std::function<void()> slot;
  const char* logLine;
  const char* boxStart;
};

class TavriApplicationNotify : public testing::TestWithParam<EscapingCase> {};

TEST_P(TavriApplicationNotify, ShowsTheErrorBoxAndQuitsWithZero) {
  const auto& c = GetParam();
  auto* application = qobject_cast<TavriApplication*>(QCoreApplication::instance());
  ASSERT_NE(application, nullptr);
  application->setDeveloperDetails(c.developerDetails);
  tavri::test::LogCapture log;
  tavri::test::ModalBoxAnswerer answerer;

  QTimer::singleShot(0, application, c.slot);
  EXPECT_EQ(application->exec(), 0);
  application->setDeveloperDetails(false);

  EXPECT_THAT(log.messages("TavriApplication"), ElementsAre(c.logLine));
  ASSERT_EQ(answerer.boxes().size(), 1u);
  EXPECT_EQ(answerer.boxes()[0].title, "Error");
  EXPECT_THAT(answerer.boxes()[0].text.toStdString(), StartsWith(c.boxStart));
}

INSTANTIATE_TEST_SUITE_P(
    EscapingExceptions, TavriApplicationNotify,
    testing::Values(
        EscapingCase{"StandardWithDeveloperDetails", true, [] { throw std::runtime_error("x"); },
                     "Exception occured: x",
                     "An exception occured. Tavri Lab will close now.\r\n\r\nType: std::runtime_error\r\nMsg: x\r\n\r\n"},
        EscapingCase{"StandardPlain", false, [] { throw std::runtime_error("x"); }, "Exception occured: x",
                     "An exception occured. Tavri Lab will close now."},
        EscapingCase{"ProjectFilePlain", false,
                     [] { throw tavri::ms::storage::hdf5::Hdf5Exception("Unable to write dataset /a"); },
                     "HDF5 Exception occured: Unable to write dataset /a",
                     "An error occured during the access of the dataset.\nPlease ensure that enough disk space"},
        EscapingCase{"ProjectFileWithDeveloperDetails", true,
                     [] { throw tavri::ms::storage::hdf5::Hdf5Exception("Unable to write dataset /a"); },
                     "HDF5 Exception occured: Unable to write dataset /a",
                     "HDF5 Exception occured (DEV): Unable to write dataset /a \r\n\r\n"},
        EscapingCase{"Unknown", true, [] { throw 7; }, "UNKNOWN Exception occured: ",
                     "An exception occured. Tavri Lab will close now.\r\n\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

/*
 * Checks the search for a newer program version against feeds served by a stub HTTP server. Each
 * case gives a response body and status together with the expected outcome: whether the version is
 * newer than the running one, the version text that was read, and whether a reply was received.
 * The check is asynchronous, so a spy is attached to done before the check starts, and the test
 * then runs the event loop until the signal comes. A separate test covers a feed that refuses the
 * connection.
 */
#include "Common/updatechecker/UpdateChecker.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "tests/support/gui/StubHttpServer.h"

namespace {

const QString UpdateCheckerTestFeed = QStringLiteral("/2017r/update.xml");

// The closing line break matters: the feed is read by lines, and when several of them hold a
// version the last one counts.
QByteArray updateCheckerTestItem(const char* version) {
  return QByteArray("    <enclosure url=\"https://update.example.org/setup.exe\" sparkle:version=\"") + version +
         "\" length=\"0\" type=\"application/octet-stream\"/>\n";
}

// The items go in unchanged, so a case can also pass an element that is cut short or malformed.
QByteArray updateCheckerTestFeed(const QByteArray& items) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\" "
         "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">\n<channel>\n<item>\n" +
         items + "</item>\n</channel>\n</rss>\n";
}

// hasReply is kept apart from the other results: an error page with status 500 is a reply without
// a version, while an empty body with status 200 counts as no reply.
struct UpdateCheckerCase {
  const char* name;
  QByteArray body;
  int status;
  bool newer;
  QString version;
  bool hasReply;
};

class UpdateCheckerAgainstFeed : public testing::TestWithParam<UpdateCheckerCase> {
protected:
  // Sets the running version, which is global to the application. Fields are compared from left to
  // right as numbers: 5.01.0 is newer than 5.00.9510 despite its smaller last field, and 4.99.9999
  // is older despite its larger one.
  void SetUp() override { QCoreApplication::setApplicationVersion("5.00.9510"); }
};

TEST_P(UpdateCheckerAgainstFeed, ReadsTheVersionAndComparesItWithTheRunningOne) {
  const auto& c = GetParam();
  tavri::test::StubHttpServer server;
  server.answer(UpdateCheckerTestFeed, c.body, c.status);
  UpdateChecker checker;
  QSignalSpy done(&checker, &UpdateChecker::done);
  checker.checkForUpdates(server.url(UpdateCheckerTestFeed));
  EXPECT_TRUE(done.isEmpty());  // nothing before the answer is in
  // Returns as soon as done is raised; the 60 seconds only turn a hang into a failure.
  ASSERT_TRUE(done.wait(60000));
  ASSERT_EQ(done.count(), 1);
  EXPECT_EQ(done[0][0].toBool(), c.newer);
  EXPECT_EQ(checker.getVersion(), c.version);
  EXPECT_EQ(checker.hasReply(), c.hasReply);
  // Exactly one request for the unchanged path: the checker neither asks twice nor alters the
  // address.
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0], UpdateCheckerTestFeed);
}

// In LastMatchingLineWins the 6.0.0 alone would be newer, but the 5.00.9510 after it replaces it,
// so the result is false.
INSTANTIATE_TEST_SUITE_P(
    UpdateChecker, UpdateCheckerAgainstFeed,
    testing::Values(
        UpdateCheckerCase{"NextBuild", updateCheckerTestFeed(updateCheckerTestItem("5.00.9511")), 200, true,
                          "5.00.9511", true},
        UpdateCheckerCase{"NextMinorWithSmallerBuild", updateCheckerTestFeed(updateCheckerTestItem("5.01.0")), 200,
                          true, "5.01.0", true},
        UpdateCheckerCase{"NextMajor", updateCheckerTestFeed(updateCheckerTestItem("6.0.0")), 200, true, "6.0.0",
                          true},
        UpdateCheckerCase{"SameVersion", updateCheckerTestFeed(updateCheckerTestItem("5.00.9510")), 200, false,
                          "5.00.9510", true},
        UpdateCheckerCase{"OlderWithGreaterBuild", updateCheckerTestFeed(updateCheckerTestItem("4.99.9999")), 200,
                          false, "4.99.9999", true},
        UpdateCheckerCase{"TwoFields", updateCheckerTestFeed(updateCheckerTestItem("5.00")), 200, false, "5.00", true},
        // Fields that are no number read as 0: 5.0.9999 is newer.
        UpdateCheckerCase{"MarkupInAField", updateCheckerTestFeed(updateCheckerTestItem("5.<b>x</b>.9999")), 200,
                          true, "5.<b>x</b>.9999", true},
        UpdateCheckerCase{"LastMatchingLineWins",
                          updateCheckerTestFeed(updateCheckerTestItem("6.0.0") + updateCheckerTestItem("5.00.9510")),
                          200, false, "5.00.9510", true},
        UpdateCheckerCase{"AnotherAttributeFollowsOnTheLine",
                          updateCheckerTestFeed("<enclosure sparkle:version=\"5.01.100\" sparkle:os=\"windows\"/>\n"),
                          200, true, "5.01.100", true},
        // A later line whose value never closes leaves no candidate at all.
        UpdateCheckerCase{"UnclosedValueOnTheLastLine",
                          updateCheckerTestFeed(updateCheckerTestItem("6.0.0") + "<x sparkle:version=\"7.0.0\n"), 200,
                          false, "", true},
        UpdateCheckerCase{"HtmlErrorPage", "<html><body><h1>500 Internal Server Error</h1></body></html>", 500, false,
                          "", true},
        UpdateCheckerCase{"EmptyBody", "", 200, false, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpdateChecker, AnUnreachableFeedIsNoReply) {
  UpdateChecker checker;
  QSignalSpy done(&checker, &UpdateChecker::done);
  checker.checkForUpdates(tavri::test::StubHttpServer::refusingUrl(UpdateCheckerTestFeed));
  // done is raised for a refused connection too, so a caller waiting for it is not left hanging.
  // The outcome equals that of an empty body: not newer, no reply, no version.
  ASSERT_TRUE(done.wait(60000));
  EXPECT_FALSE(done[0][0].toBool());
  EXPECT_FALSE(checker.hasReply());
  EXPECT_EQ(checker.getVersion(), "");
}

}  // namespace

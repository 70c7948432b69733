/*
 * Plays the highscore client against a stub HTTP server and checks both the requests it sends and
 * the text it builds from the replies. Each test sets the canned list first, then builds the
 * client, which asks for the list without being told to, then follows its network managers and
 * runs the event loop. Progress is measured in finished replies, so a test waits for a known count
 * before it looks at the text or the posting flag.
 */
#include "Common/onlinehighscore/OnlineHighscore.h"

#include <gtest/gtest.h>

#include "tests/Common/onlinehighscore/ScoreService.h"

namespace {

struct OnlineHighscoreListCase {
  const char* name;
  QByteArray body;
  int status;
  QString text;
};

class OnlineHighscoreList : public testing::TestWithParam<OnlineHighscoreListCase> {};

TEST_P(OnlineHighscoreList, IsFetchedAtOnceAndFormattedInTheServersOrder) {
  const auto& c = GetParam();
  tavri::test::ScoreService service;
  service.server.answer("/scores/getscores.php", c.body, c.status);
  OnlineHighscore scores("Tavri", "BreakOut");
  // Following after construction still counts the first reply, because replies are delivered by
  // the event loop, which runs only in until().
  service.follow(scores);
  ASSERT_TRUE(service.until([&] { return service.finishedReplies == 1; }));
  // Stops the test here on a wrong count, so that requests()[0] below exists.
  ASSERT_EQ(service.server.requests().size(), 1u);
  EXPECT_EQ(service.server.requests()[0], "/scores/getscores.php?game=BreakOut");
  EXPECT_EQ(scores.getHighscoreText(), c.text);
}

// Fields between the bars pair up as name and score. "anna|120|bob" has three, so the last is
// dropped; "|7||" has four, giving an empty name with 7 and then an empty name with an empty
// score.
INSTANTIATE_TEST_SUITE_P(
    OnlineHighscore, OnlineHighscoreList,
    testing::Values(
        OnlineHighscoreListCase{"TwoPairs", "anna|120|bob|90", 200, "Highscores:\r\n1.   anna - 120\r\n2.   bob - 90\r\n"},
        OnlineHighscoreListCase{"LeftOverFieldIgnored", "anna|120|bob", 200, "Highscores:\r\n1.   anna - 120\r\n"},
        OnlineHighscoreListCase{"EmptyFieldsKept", "|7||", 200, "Highscores:\r\n1.    - 7\r\n2.    - \r\n"},
        OnlineHighscoreListCase{"Utf8Names", "J\xc3\xb6rg|5", 200, QString::fromUtf8("Highscores:\r\n1.   J\xc3\xb6rg - 5\r\n")},
        OnlineHighscoreListCase{"ErrorPageIsOnlyTheHeading", "<html>Not Found</html>", 404, "Highscores:\r\n"},
        OnlineHighscoreListCase{"EmptyBodyLeavesTheText", "", 200, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OnlineHighscore, OneUploadAtATimeWithTheNameIntactThenTheListAgain) {
  tavri::test::ScoreService service;
  service.server.answer("/scores/getscores.php", "anna|120");
  OnlineHighscore scores("Tavri", "Snake");
  service.follow(scores);
  ASSERT_TRUE(service.until([&] { return service.finishedReplies == 1; }));

  // The characters &, =, +, %, ? and the space have a meaning of their own in a query, so the name
  // comes back whole only if it was encoded.
  const QString name = QStringLiteral("Ann & Bob = 1+1 %20?");
  scores.setName(name);
  scores.postScore();
  EXPECT_TRUE(scores.isPosting());
  scores.postScore();  // dropped: the first is under way

  // The upload's reply clears the flag and fetches the list again.
  ASSERT_TRUE(service.until([&] { return service.finishedReplies == 3; }));
  // Three replies are the first list, the upload and the list again; a second upload that was not
  // dropped would show in the counts below.
  EXPECT_FALSE(scores.isPosting());
  EXPECT_EQ(service.requestsOf("savescores.php"), 1);
  EXPECT_EQ(service.requestsOf("getscores.php"), 2);
  const QString upload = service.firstRequestOf("savescores.php");
  EXPECT_EQ(tavri::test::StubHttpServer::queryValue(upload, "name"), name);
  EXPECT_EQ(tavri::test::StubHttpServer::queryValue(upload, "score"), "0");
  EXPECT_EQ(tavri::test::StubHttpServer::queryValue(upload, "game"), "Snake");
  EXPECT_EQ(scores.getHighscoreText(), "Highscores:\r\n1.   anna - 120\r\n");

  // An upload the service refuses (404) still clears the flag.
  scores.postScore();
  EXPECT_TRUE(scores.isPosting());
  // Two more replies: the refused upload and the list fetched after it.
  ASSERT_TRUE(service.until([&] { return service.finishedReplies == 5; }));
  EXPECT_FALSE(scores.isPosting());
}

}  // namespace

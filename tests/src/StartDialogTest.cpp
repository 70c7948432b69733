/*
 * Tests StartDialog from the outside: the recent files it lists from the settings store, the
 * signals its buttons emit on closing, the web pages it opens, and the update button fed by a
 * release feed. The fixture supplies fresh settings, a temporary folder and a local HTTP server.
 * Settings and the feed's answer must be in place before a dialog is constructed, and tests that
 * look at the update result first run the event loop until the answer has arrived.
 */
#include "src/StartDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLinkButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/src/DesktopUrlRecorder.h"
#include "tests/src/FreshSettingsStore.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/StubHttpServer.h"

namespace {

using testing::ElementsAre;

const QString StartDialogTestFeed = QStringLiteral("/2017r/update.xml");

// The test's folder under a short name of its own, through the process's descriptor of it:
// the dialog shortens long folder names, and the temporary folder may lie anywhere.
class StartDialogShortFolder {
public:
  // O_DIRECTORY makes the open fail on anything but a folder, and O_CLOEXEC keeps the descriptor
  // out of programs the process starts.
  explicit StartDialogShortFolder(const std::filesystem::path& folder)
      : descriptor_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~StartDialogShortFolder() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  // A copy would close the same descriptor a second time, perhaps after the number had been reused
  // for another file.
  StartDialogShortFolder(const StartDialogShortFolder&) = delete;
  StartDialogShortFolder& operator=(const StartDialogShortFolder&) = delete;

  // With descriptor 7 this gives /proc/self/fd/7, which Linux resolves to the open folder. The
  // path holds only inside this process and only while this object lives.
  QString path() const { return QString("/proc/self/fd/%1").arg(descriptor_); }

private:
  int descriptor_;
};

class StartDialogTest : public testing::Test {
protected:
  // The version that the feed's entries are measured against in the update tests.
  void SetUp() override { QCoreApplication::setApplicationVersion("5.00.9510"); }

  // A project file in a folder of its own; missing ones are only named.
  QString projectFile(const QString& name, bool exists = true) {
    const QString path = shortFolder_.path() + "/" + name;
    if (exists) {
      QFile file(path);
      file.open(QIODevice::WriteOnly);
    }
    return path;
  }

  // The server gets its answer before the dialog exists, so even a request made during
  // construction finds it. The default is an empty feed, for tests that do not care about updates.
  std::unique_ptr<StartDialog> dialog(const QByteArray& feed = QByteArray()) {
    server_.answer(StartDialogTestFeed, feed);
    return std::make_unique<StartDialog>(server_.url(StartDialogTestFeed));
  }

  // The recent-file buttons top to bottom.
  static std::vector<QCommandLinkButton*> recentButtons(StartDialog& dialog) {
    // Walks the layout instead of using findChildren(), because the layout's order is the order on
    // screen. Spacers have no widget and other widgets fail the cast, so both are skipped; a
    // missing layout gives an empty list.
    std::vector<QCommandLinkButton*> buttons;
    auto* column = dialog.findChild<QVBoxLayout*>("rightVerticalLayout");
    for (int i = 0; column && i < column->count(); ++i) {
      if (auto* button = qobject_cast<QCommandLinkButton*>(column->itemAt(i)->widget())) buttons.push_back(button);
    }
    return buttons;
  }

  static std::vector<std::string> recentNames(StartDialog& dialog) {
    std::vector<std::string> names;
    for (auto* button : recentButtons(dialog)) names.push_back(button->text().toStdString());
    return names;
  }

  // Waits for the feed's answer to reach the dialog's update button.
  static void answered(StartDialog& dialog) {
    // Any text other than the placeholder counts as an answer, a failed connection included.
    auto* button = dialog.findChild<QCommandLinkButton*>("updateLinkButton");
    tavri::test::StubHttpServer::processEventsUntil([button] { return button->text() != "Fetching updates"; });
  }

  // The order of these members matters: shortFolder_ opens folder_'s path, so folder_ must be
  // constructed first, and the descriptor is closed again before folder_ is destroyed.
  tavri::test::FreshSettingsStore settings_;
  tavri::test::TempDir folder_;
  StartDialogShortFolder shortFolder_{folder_.path()};
  tavri::test::StubHttpServer server_;
};

struct StartDialogRecentCase {
  const char* name;
  std::map<QString, int> limits;  // settings-store keys
  std::vector<std::string> listed;
};

class StartDialogRecent : public StartDialogTest, public testing::WithParamInterface<StartDialogRecentCase> {};

TEST_P(StartDialogRecent, ListsTheExistingFilesWithinTheLimitInListOrder) {
  QStringList files;
  // Eight entries are stored, but p2.tvl is never created. With the limit of 6 the dialog looks at
  // p1 to p6 and lists five; with 3 it looks at p1 to p3 and lists two. A missing file is not
  // replaced by the next one.
  for (int i = 1; i <= 8; ++i) files << projectFile(QString("p%1.tvl").arg(i), i != 2);
  QSettings().setValue("recentFileList", files);
  for (const auto& [key, value] : GetParam().limits) QSettings().setValue(key, value);
  auto shown = dialog();
  EXPECT_EQ(recentNames(*shown), GetParam().listed);
  const auto buttons = recentButtons(*shown);
  // The case with the limit 0 has no first button to look at.
  if (buttons.empty()) return;
  // The tool tip carries the full path, while the button itself splits it into the file name as
  // text and the folder as description.
  EXPECT_EQ(buttons[0]->toolTip(), files[0]);
  EXPECT_EQ(buttons[0]->description(), shortFolder_.path());
}

INSTANTIATE_TEST_SUITE_P(
    StartDialog, StartDialogRecent,
    testing::Values(
        // The missing second file counts towards the limit of 6.
        StartDialogRecentCase{"SixByDefault", {}, {"p1.tvl", "p3.tvl", "p4.tvl", "p5.tvl", "p6.tvl"}},
        StartDialogRecentCase{"Three", {{"#RecentFiles", 3}}, {"p1.tvl", "p3.tvl"}},
        StartDialogRecentCase{"TenIsCappedAtSix", {{"#RecentFiles", 10}}, {"p1.tvl", "p3.tvl", "p4.tvl", "p5.tvl", "p6.tvl"}},
        StartDialogRecentCase{"TheGeneralSettingsKeyDoesNotCount",
                              {{"Settings/#RecentFiles", 2}},
                              {"p1.tvl", "p3.tvl", "p4.tvl", "p5.tvl", "p6.tvl"}},
        StartDialogRecentCase{"Zero", {{"#RecentFiles", 0}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartDialogTest, AFolderLongerThan60CharactersIsCut) {
  // Folders of exactly 60 and 61 characters below the test's folder.
  const QString base = shortFolder_.path() + "/";
  // Leaves at least six letters of padding below, so the counts stay positive. For
  // /proc/self/fd/7/ the base has 16 characters, which takes 44 letters for the first folder and
  // 45 for the second.
  ASSERT_LT(base.size(), 55);
  const QString sixty = base + QString(60 - base.size(), 'a');
  const QString sixtyOne = base + QString(61 - base.size(), 'b');
  QStringList files;
  for (const QString& folder : {sixty, sixtyOne}) {
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + "/x.tvl");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    files << file.fileName();
  }
  QSettings().setValue("recentFileList", files);
  auto shown = dialog();
  const auto buttons = recentButtons(*shown);
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0]->description(), sixty);
  // The limit is inclusive: 60 characters are shown whole, while 61 are cut to the first 60 plus
  // three dots, 63 in all.
  EXPECT_EQ(buttons[1]->description(), sixtyOne.left(60) + "...");
}

TEST_F(StartDialogTest, ARecentEntryClosesAndAsksToOpenItsFile) {
  const QString file = projectFile("p.tvl");
  QSettings().setValue("recentFileList", QStringList{file});
  auto shown = dialog();
  shown->show();
  // The spy has to be connected before the click, as it records only what is emitted from then on.
  QSignalSpy chosen(shown.get(), &StartDialog::openRecentChosen);
  QTest::mouseClick(recentButtons(*shown).at(0), Qt::LeftButton);
  EXPECT_FALSE(shown->isVisible());
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen[0][0].toString(), file);
}

// A button by its object name and the one signal its click may emit, named without parentheses.
struct StartDialogChoiceCase {
  const char* button;
  const char* signal;  // empty: none
};

class StartDialogChoice : public StartDialogTest, public testing::WithParamInterface<StartDialogChoiceCase> {};

TEST_P(StartDialogChoice, ClosesTheDialogAndEmitsOnlyItsSignal) {
  auto shown = dialog();
  shown->show();
  std::map<std::string, std::unique_ptr<QSignalSpy>> spies;
  for (const char* signal : {"importChosen", "batchImportChosen", "openChosen", "helpChosen", "updateChosen",
                             "closeApplication"}) {
    // The leading 2 is the code Qt's SIGNAL() macro puts before a signature, as in 2openChosen().
    // The macro needs the name at compile time, so the string is built by hand here.
    spies[signal] = std::make_unique<QSignalSpy>(shown.get(), (std::string("2") + signal + "()").c_str());
  }
  auto* button = shown->findChild<QAbstractButton*>(GetParam().button);
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_FALSE(shown->isVisible());
  // All six signals are checked, so a button that emits a second one fails too. The empty name of
  // exitLinkButton equals none of them, and each count must then be 0.
  for (const auto& [signal, spy] : spies) EXPECT_EQ(spy->count(), signal == GetParam().signal ? 1 : 0) << signal;
}

INSTANTIATE_TEST_SUITE_P(StartDialog, StartDialogChoice,
                         testing::Values(StartDialogChoiceCase{"openLinkButton", "openChosen"},
                                         StartDialogChoiceCase{"importLinkButton", "importChosen"},
                                         StartDialogChoiceCase{"batchImportLinkButton", "batchImportChosen"},
                                         StartDialogChoiceCase{"helpLinkButton", "helpChosen"},
                                         StartDialogChoiceCase{"closeLinkButton", "closeApplication"},
                                         StartDialogChoiceCase{"exitLinkButton", ""}),
                         [](const auto& info) { return std::string(info.param.button); });

TEST_F(StartDialogTest, TheWebPagesOpenInTheBrowser) {
  // Set up before the first click, so that the https addresses are recorded in the order in which
  // they are opened.
  tavri::test::DesktopUrlRecorder browser("https");
  auto shown = dialog();
  shown->show();
  QTest::mouseClick(shown->findChild<QAbstractButton*>("tavriLinkButton"), Qt::LeftButton);
  EXPECT_TRUE(shown->isVisible());  // the logo leaves the dialog open
  // Ctrl+S is the resource centre's key.
  auto* resource = shown->findChild<QCommandLinkButton*>("resourceLinkButton");
  EXPECT_EQ(resource->text(), "Resource Center");
  // Qt triggers shortcuts only in the active window, so the key press has to wait for the
  // activation.
  shown->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(shown.get()));
  QSignalSpy clicked(resource, &QAbstractButton::clicked);
  QTest::keyClick(shown.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(resource->isDown());  // a shortcut presses the button and lets it go a moment later
  // The click comes from a timer after the key press, so the test waits for it before it looks at
  // the dialog. The minute is only an upper bound.
  ASSERT_TRUE(clicked.wait(60000));
  EXPECT_FALSE(shown->isVisible());
  EXPECT_THAT(browser.urls, ElementsAre("https://www.tavri.org", "https://www.tavri.org/mediacenter/"));
}

TEST_F(StartDialogTest, EscapeClosesWithoutASignal) {
  auto shown = dialog();
  shown->show();
  QSignalSpy closing(shown.get(), &StartDialog::closeApplication);
  QTest::keyClick(shown.get(), Qt::Key_Escape);
  EXPECT_FALSE(shown->isVisible());
  // Closing by Escape differs from closeLinkButton, which closes the dialog and emits
  // closeApplication.
  EXPECT_EQ(closing.count(), 0);
}

// One answer of the feed and what the button makes of it. The fields enabled and emits are
// separate because a failed connection leaves the button enabled although a click on it does
// nothing.
struct StartDialogUpdateCase {
  const char* name;
  QByteArray feed;
  bool reachable;
  QString text;
  QString description;
  bool enabled;
  bool emits;
};

class StartDialogUpdate : public StartDialogTest, public testing::WithParamInterface<StartDialogUpdateCase> {};

TEST_P(StartDialogUpdate, TheButtonShowsTheCheckAndOnlyANewerVersionMakesItEmit) {
  const auto& c = GetParam();
  server_.answer(StartDialogTestFeed, c.feed);
  // Constructed directly instead of through dialog(), because the case without a connection needs
  // an address that refuses it.
  StartDialog shown(c.reachable ? server_.url(StartDialogTestFeed)
                                : tavri::test::StubHttpServer::refusingUrl(StartDialogTestFeed));
  shown.show();
  QSignalSpy update(&shown, &StartDialog::updateChosen);
  auto* button = shown.findChild<QCommandLinkButton*>("updateLinkButton");
  EXPECT_EQ(button->text(), "Fetching updates");
  EXPECT_EQ(button->description(), "Searching for a new version");
  EXPECT_EQ(button->styleSheet(), "color:#ed1c24;");
  // A click while the search is still running must neither close the dialog nor emit. The spy is
  // already connected, so the count at the end covers this click as well.
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(shown.isVisible());

  answered(shown);
  EXPECT_EQ(button->text(), c.text);
  EXPECT_EQ(button->description(), c.description);
  EXPECT_EQ(button->isEnabled(), c.enabled);
  if (c.reachable) {
    // Exactly one request for the whole life of the dialog. Without a connection nothing reaches
    // the server, so there is nothing to compare.
    EXPECT_THAT(server_.requests(), ElementsAre(StartDialogTestFeed));
  }
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(update.count(), c.emits ? 1 : 0);
  // Only an emitted update closes the dialog. In the up-to-date cases the button is disabled and
  // swallows the click.
  EXPECT_EQ(shown.isVisible(), !c.emits);
}

// 5.01.0 counts as newer than 5.00.9510 because the second part decides, although its last part is
// the smaller one. A page without a version entry is shown like an up-to-date answer, not like a
// lost connection.
INSTANTIATE_TEST_SUITE_P(
    StartDialog, StartDialogUpdate,
    testing::Values(
        StartDialogUpdateCase{"Newer", "<item sparkle:version=\"5.01.0\"/>", true, "New update available",
                              "Update to version 5.01.0", true, true},
        StartDialogUpdateCase{"UpToDate", "<item sparkle:version=\"5.00.9510\"/>", true, "Up to date",
                              "No update available", false, false},
        StartDialogUpdateCase{"ErrorPage", "<html>Service Unavailable</html>", true, "Up to date",
                              "No update available", false, false},
        StartDialogUpdateCase{"NoConnection", "", false, "No Connection", "Unable to connect to the update server",
                              true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartDialogTest, RendersHeaderLinesAndTheNewUpdateInTheirColours) {
  QSettings().setValue("recentFileList", QStringList{projectFile("Kidney.tvl"), projectFile("Brain section 3.tvl")});
  auto shown = dialog("<item sparkle:version=\"5.01.0\"/>");
  EXPECT_EQ(shown->windowTitle(), "Tavri Lab 2017r");
  EXPECT_EQ(shown->findChild<QLabel*>("welcomeLabel")->text(), "Lab 2017r");
  EXPECT_TRUE(shown->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(shown->windowModality(), Qt::ApplicationModal);
  shown->show();
  // The picture is taken only after the answer, since the button's colour is checked in its state
  // for a new version.
  answered(*shown);
  const QImage image = shown->grab().toImage();
  // QImage::save() does not create missing folders.
  QDir().mkpath(TAVRI_SCREENSHOT_DIR);
  EXPECT_TRUE(image.save(QString(TAVRI_SCREENSHOT_DIR) + "/StartDialog.png"));
  // The size check also backs the colour checks below: the image has one pixel per dialog
  // coordinate, so mapped widget positions can be used as pixel positions.
  EXPECT_EQ(image.size(), QSize(1024, 700));

  const auto colourAt = [&](const char* name, QPoint offset) {
    auto* widget = shown->findChild<QWidget*>(name);
    return image.pixelColor(widget->mapTo(shown.get(), offset)).name().toStdString();
  };
  // The sunken line shades its blue darker on one side.
  auto* upper = shown->findChild<QWidget*>("upperHLine");
  const QColor line(QString::fromStdString(colourAt("upperHLine", upper->rect().center())));
  // Compares only the hue, within 2 degrees, because the shading changes the brightness of the
  // line but hardly its hue.
  EXPECT_NEAR(line.hsvHue(), QColor("#2484c6").hsvHue(), 2) << line.name().toStdString();
  auto* header = shown->findChild<QWidget*>("header");
  EXPECT_EQ(colourAt("header", QPoint(4, header->height() - 4)), "#ecf9fc");
  // Three pixels in from the corner, to hit the button's background and not its text.
  EXPECT_EQ(colourAt("updateLinkButton", QPoint(3, 3)), "#2484c6");
}

// A build without a release feed asks nothing and says so, in grey: no red "No Connection".
TEST_F(StartDialogTest, WithoutAFeedTheUpdateButtonSaysPlainlyThatNothingIsLookedUp) {
  // A null address stands for a build without a feed. There is no answer to wait for, so the final
  // text is checked as soon as the window is exposed.
  StartDialog shown{QString()};
  shown.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
  EXPECT_EQ(shown.size(), QSize(1024, 700));
  QSignalSpy update(&shown, &StartDialog::updateChosen);
  auto* button = shown.findChild<QCommandLinkButton*>("updateLinkButton");
  ASSERT_TRUE(button->isVisible());
  EXPECT_GT(button->width(), 0);
  EXPECT_GT(button->height(), 0);
  EXPECT_EQ(button->text(), "No update check");
  EXPECT_EQ(button->description(), "Updates are not looked up in this build");
  EXPECT_FALSE(button->isEnabled());
  EXPECT_TRUE(server_.requests().empty());

  // Where the user looks: the button has no red of a failed check on it.
  const QImage image = shown.grab(QRect(button->mapTo(&shown, QPoint(0, 0)), button->size())).toImage();
  int reddish = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor colour = image.pixelColor(x, y);
      // The red #ed1c24 of the searching state is 237, 28, 36 and would be counted. A grey has
      // three equal channels, so it cannot be above 150 in red and below 90 in the others.
      if (colour.red() > 150 && colour.green() < 90 && colour.blue() < 90) ++reddish;
    }
  }
  EXPECT_EQ(reddish, 0);
  QDir().mkpath(TAVRI_SCREENSHOT_DIR);
  EXPECT_TRUE(shown.grab().save(QString(TAVRI_SCREENSHOT_DIR) + "/StartDialogWithoutFeed.png"));

  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(update.count(), 0);
  EXPECT_TRUE(shown.isVisible());
}

}  // namespace

/*
 * Opens the about dialog and checks its texts, its buttons and its rendered logo, reaching the
 * child widgets by object name. The name in the title comes from the application name, which the
 * settings store member sets before SetUp adds the version, so both are in place when a test body
 * builds its dialog. Clicks that open a message box are answered by prompts queued beforehand, and
 * the tests then read what was recorded about the box.
 */
#include "src/AboutDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <set>

#include <gtest/gtest.h>

#include "Common/platform/UpdateFramework.h"
#include "src/UpdateNotice.h"
#include "tests/src/FreshSettingsStore.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

class AboutDialogTest : public testing::Test {
protected:
  // The version is process-wide state, so it has to be set before a dialog is built that shows it.
  void SetUp() override { QCoreApplication::setApplicationVersion("5.00.9510"); }

  // T has to offer text(), and the name has to belong to an existing child of that type, because
  // the found pointer is used without a check.
  template <typename T>
  static QString text(const AboutDialog& dialog, const char* name) {
    return dialog.findChild<T*>(name)->text();
  }

  tavri::test::FreshSettingsStore settings_;
};

TEST_F(AboutDialogTest, ShowsNameVersionBuildTimeAndTheToolkitItWasBuiltWith) {
  AboutDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "About Tavri Lab 2017r");
  EXPECT_EQ(text<QLabel>(dialog, "applicationNameLabel"), "Tavri Lab 2017r");
  EXPECT_EQ(text<QLabel>(dialog, "versionLabel"), "Version 5.00.9510");
  // As the compiler gives them, e.g. "Aug 16 2018 11:48:29".
  EXPECT_TRUE(QRegularExpression("^[A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}$")
                  .match(text<QLabel>(dialog, "buildDateLabel"))
                  .hasMatch())
      << text<QLabel>(dialog, "buildDateLabel").toStdString();
  // The label has to go on well past the version: with a version string of 6 characters, the whole
  // text needs at least 17, the separating space included.
  const QString qt = text<QLabel>(dialog, "qtVersionLabel");
  EXPECT_TRUE(qt.startsWith(QStringLiteral(QT_VERSION_STR) + " ")) << qt.toStdString();
  EXPECT_GT(qt.size(), QStringLiteral(QT_VERSION_STR).size() + 10);
  EXPECT_EQ(text<QPushButton>(dialog, "updateButton"), "Check for Updates");
  auto* agreement = dialog.findChild<QTextEdit*>("textEdit");
  EXPECT_TRUE(agreement->isReadOnly());
  EXPECT_EQ(agreement->documentTitle(), "License");
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);

  // A second dialog is built because the title is checked at construction. The changed name does
  // not reach later tests, as each new fixture sets it again.
  QCoreApplication::setApplicationName("Other Name");
  EXPECT_EQ(AboutDialog().windowTitle(), "About Other Name");
}

TEST_F(AboutDialogTest, TheButtonsAskForUpdatesShowTheToolkitsBoxAndClose) {
  AboutDialog dialog;
  dialog.show();
  // The counter lives outside the dialog, so the test compares against a starting value instead of
  // expecting exactly 1.
  const int checks = UpdateFramework::getUiCheckCount();
  // Nothing is looked up or installed here, and the box says so rather than nothing happening.
  {
    // The answer is queued before the click, since a modal box holds up mouseClick until it is
    // closed.
    tavri::test::ScriptedPrompts prompts;
    prompts.answer(QMessageBox::Ok);
    QTest::mouseClick(dialog.findChild<QPushButton*>("updateButton"), Qt::LeftButton);
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].kind, tavri::test::ScriptedPrompts::Kind::Information);
    EXPECT_EQ(prompts.boxes()[0].title, "Check for Updates");
    EXPECT_EQ(prompts.boxes()[0].text, UpdateNotice::text(UpdateFramework::getAppcastUrl()));
    EXPECT_EQ(prompts.boxes()[0].parent, &dialog);
  }
  EXPECT_EQ(UpdateFramework::getUiCheckCount(), checks + 1);

  // The toolkit's own box opens on top and closing it returns to the about box.
  QString toolkitBox;
  {
    tavri::test::ScriptedPrompts prompts;
    prompts.answer(QMessageBox::Ok);
    QTest::mouseClick(dialog.findChild<QPushButton*>("qtLicenseButton"), Qt::LeftButton);
    ASSERT_EQ(prompts.boxes().size(), 1u);
    // Copied out because the recorded boxes go away with the prompts at the end of this scope.
    toolkitBox = prompts.boxes()[0].title;
  }
  EXPECT_EQ(toolkitBox, "About Qt");
  EXPECT_TRUE(dialog.isVisible());

  QTest::mouseClick(dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Close), Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  // Close has the reject role in a QDialogButtonBox, so Rejected is the normal result here.
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(AboutDialogTest, RendersTheLogoAndTheAgreement) {
  AboutDialog dialog;
  dialog.show();
  const QImage image = dialog.grab().toImage();
  QDir().mkpath(TAVRI_SCREENSHOT_DIR);
  EXPECT_TRUE(image.save(QString(TAVRI_SCREENSHOT_DIR) + "/AboutDialog.png"));
  // The logo is drawn: its label holds more than one colour.
  auto* logo = dialog.findChild<QLabel*>("IconLabel");
  ASSERT_FALSE(logo->pixmap(Qt::ReturnByValue).isNull());
  EXPECT_EQ(logo->size(), QSize(150, 150));
  // The label's place is converted to dialog coordinates, since the image shows the whole dialog.
  const QRect area(logo->mapTo(&dialog, QPoint(0, 0)), logo->size());
  std::set<QRgb> colours;
  // Sampling each third pixel of the 150 × 150 label gives 50 × 50 = 2500 samples, enough to find
  // several colours.
  for (int y = area.top(); y <= area.bottom(); y += 3) {
    for (int x = area.left(); x <= area.right(); x += 3) colours.insert(image.pixel(x, y));
  }
  EXPECT_GT(colours.size(), 3u);
}

}  // namespace

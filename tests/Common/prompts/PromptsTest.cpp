/*
 * Tests the prompt service with real message boxes and dialogs, whose calls block until someone
 * answers. The answer is therefore arranged before each call: press() tells the scripted answerer
 * which button to use and copies the open box's properties into the fixture, where the test
 * compares them after the call has returned. The last two tests cover running a dialog modally and
 * swapping the service for another one and back.
 */
#include "Common/prompts/Prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/gui/ScriptedPrompts.h"

namespace {

struct PromptsTestBox {
  const char* name;
  Prompts::Box box;
  // NoButton here means that the box is expected to have no default at all.
  QMessageBox::StandardButton defaultButton;  // as QMessageBox's static functions choose it
  QMessageBox::StandardButton pressed;
};

// The default's real boxes, each pressed with a button; what the box showed is kept while it is
// open.
class PromptsTest : public testing::Test {
protected:
  // Must be called before each prompt. The callback runs while the box is open, the only time its
  // properties can be read.
  void press(QMessageBox::StandardButton button) {
    answerer_.answerShown(button, [this](QMessageBox& box) {
      parent_ = box.parentWidget();
      icon_ = box.icon();
      buttons_ = box.standardButtons();
      detailedText_ = box.detailedText();
      textFormat_ = box.textFormat();
      // A box without a default button returns a null pointer, which is recorded as NoButton.
      defaultButton_ = box.defaultButton() ? box.standardButton(box.defaultButton()) : QMessageBox::NoButton;
    });
  }

  QWidget window_;
  tavri::test::ScriptedPrompts answerer_;
  QPointer<QWidget> parent_;
  QMessageBox::Icon icon_ = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons_;
  QMessageBox::StandardButton defaultButton_ = QMessageBox::NoButton;
  QString detailedText_;
  Qt::TextFormat textFormat_ = Qt::AutoText;
};

TEST_F(PromptsTest, BoxesShowWhatTheyAreGivenAndAnswerTheButtonPressed) {
  // Where no default is asked for, Ok becomes the default if the box has it, as with Cancel | Ok,
  // while Yes | No gets none. A default that is given wins, as Cancel does over Ok.
  const PromptsTestBox cases[] = {
      {"critical", {QMessageBox::Critical, "Error", "Disk full"}, QMessageBox::Ok, QMessageBox::Ok},
      {"question with a default", {QMessageBox::Question, "Question", "Merge?", QMessageBox::Yes | QMessageBox::No,
                                   QMessageBox::No}, QMessageBox::No, QMessageBox::No},
      {"yes is no accepting button", {QMessageBox::Warning, "Warning", "Go on?", QMessageBox::Yes | QMessageBox::No},
       QMessageBox::NoButton, QMessageBox::Yes},
      {"details", {QMessageBox::Critical, "Error occured", "Cannot read", QMessageBox::Cancel | QMessageBox::Ok,
                   QMessageBox::NoButton, "#0 main()"}, QMessageBox::Ok, QMessageBox::Ok},
      {"details without an accepting button", {QMessageBox::Warning, "Merge", "Merge?",
                                               QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton, "log"},
       QMessageBox::NoButton, QMessageBox::Yes},
      {"plain text and a default", {QMessageBox::Information, "Note", "<b>", QMessageBox::Ok | QMessageBox::Cancel,
                                    QMessageBox::Cancel, "", Qt::PlainText}, QMessageBox::Cancel, QMessageBox::Cancel},
      {"no icon", {QMessageBox::NoIcon, "Plain", "Text"}, QMessageBox::Ok, QMessageBox::Ok},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    press(c.pressed);
    EXPECT_EQ(prompts().ask(&window_, c.box), c.pressed);
    // Stops before back() would be called on an empty list.
    ASSERT_FALSE(answerer_.boxes().empty());
    EXPECT_EQ(answerer_.boxes().back().title, c.box.title);
    EXPECT_EQ(answerer_.boxes().back().text, c.box.text);
    EXPECT_EQ(parent_, &window_);
    EXPECT_EQ(icon_, c.box.icon);
    EXPECT_EQ(buttons_, c.box.buttons);
    EXPECT_EQ(defaultButton_, c.defaultButton);
    EXPECT_EQ(detailedText_, c.box.detailedText);
    EXPECT_EQ(textFormat_, c.box.textFormat);
  }
  // One box for each case, so no prompt opened a second one.
  EXPECT_EQ(answerer_.boxes().size(), std::size(cases));
}

TEST_F(PromptsTest, TheStaticFormsAskWithTheirIconAndAnswerTheChosenButton) {
  press(QMessageBox::Yes);
  EXPECT_EQ(prompts().question(&window_, "Sure?", "Delete it"), QMessageBox::Yes);
  EXPECT_EQ(icon_, QMessageBox::Question);
  // No buttons were passed, so a question offers Yes and No by itself.
  EXPECT_EQ(buttons_, QMessageBox::Yes | QMessageBox::No);

  press(QMessageBox::Cancel);
  EXPECT_EQ(prompts().warning(nullptr, "Careful", "Overwrite", QMessageBox::Ok | QMessageBox::Cancel), QMessageBox::Cancel);
  EXPECT_EQ(icon_, QMessageBox::Warning);
  // The question before had left the window here, so null shows that this box was recorded anew
  // and has no parent.
  EXPECT_EQ(parent_, nullptr);

  press(QMessageBox::Ok);
  EXPECT_EQ(prompts().critical(&window_, "Error", "Failed"), QMessageBox::Ok);
  EXPECT_EQ(icon_, QMessageBox::Critical);
  press(QMessageBox::Ok);
  EXPECT_EQ(prompts().information(&window_, "Information", "Done", QMessageBox::Ok, QMessageBox::Ok), QMessageBox::Ok);
  EXPECT_EQ(icon_, QMessageBox::Information);
  EXPECT_EQ(answerer_.boxes().size(), 4u);
}

// A dialog whose user acts once it is up and its own loop runs.
class PromptsTestDialog : public QDialog {
public:
  // Used up by one showing; it has to be set again before the dialog is run a second time.
  std::function<void(QDialog&)> whenUp;

protected:
  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    if (!whenUp) return;
    auto action = std::move(whenUp);
    // Cleared explicitly, since a moved-from function may still hold something and would then run
    // again at the next showing.
    whenUp = nullptr;
    // A zero timer fires only once an event loop runs, here the dialog's own. Called straight from
    // the show event, done() would come before that loop had started.
    QTimer::singleShot(0, this, [this, action] { action(*this); });
  }
};

TEST(PromptsExecTest, RunsTheDialogModallyAndAnswersItsResult) {
  PromptsTestDialog dialog;
  bool modal = false;
  dialog.whenUp = [&](QDialog& shown) {
    modal = QApplication::activeModalWidget() == &dialog && shown.isVisible();
    // 7 is neither Accepted nor Rejected, so it shows that the result is passed on as it is.
    shown.done(7);
  };
  EXPECT_EQ(prompts().exec(dialog), 7);
  EXPECT_TRUE(modal);
  EXPECT_FALSE(dialog.isVisible());

  dialog.whenUp = [](QDialog& shown) { shown.reject(); };
  EXPECT_EQ(prompts().exec(dialog), QDialog::Rejected);
}

TEST(PromptsInstallTest, AnInstalledServiceAnswersUntilTheDefaultIsBack) {
  class Counting : public Prompts {
  public:
    // Answers with its running count and never shows the dialog, so a result of 1 proves that this
    // service was asked.
    int exec(QDialog&) override { return ++count; }
    int count = 0;
  };
  Prompts& standard = prompts();
  Counting counting;
  // Returns the service installed before, which is null while the default is in use.
  EXPECT_EQ(Prompts::install(&counting), nullptr);
  QDialog dialog;
  EXPECT_EQ(prompts().exec(dialog), 1);
  EXPECT_EQ(&prompts(), &counting);
  // Null brings the default back. It has to happen before the local service goes out of scope,
  // because prompts() refers to that very object.
  EXPECT_EQ(Prompts::install(nullptr), &counting);
  EXPECT_EQ(&prompts(), &standard);
}

}  // namespace

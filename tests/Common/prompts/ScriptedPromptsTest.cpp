#include "tests/support/gui/ScriptedPrompts.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/TempDir.h"

namespace {

using tavri::test::ScriptedPrompts;
using Kind = tavri::test::ScriptedPrompts::Kind;

// A dialog with a name field whose OK refuses an empty name with a box, as the program's do.
class ScriptedPromptsTestDialog : public QDialog {
public:
  ScriptedPromptsTestDialog() {
    setObjectName("nameDialog");
    setWindowTitle("Name");
    auto* layout = new QVBoxLayout(this);
    name = new QLineEdit(this);
    layout->addWidget(name);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // Going through the dialog's own accept() makes a click on OK meet the empty-name check before
    // the dialog can close.
    connect(buttons, &QDialogButtonBox::accepted, this, &ScriptedPromptsTestDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ScriptedPromptsTestDialog::reject);
  }
  void accept() override {
    if (name->text().isEmpty()) {
      // This box is asked for while the dialog is still running, so it takes the answer queued
      // after the dialog's own. Returning without QDialog::accept() is what keeps the dialog open.
      prompts().critical(this, "Error", "Name it first");
      return;
    }
    QDialog::accept();
  }
  // A simulated mouse click takes the whole way through the button box and its accepted signal,
  // which a direct call of accept() would skip.
  void pressOk() { QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton); }

  // Both widgets are children of the dialog and are deleted with it, so the pointers are valid
  // just as long as the dialog is.
  QLineEdit* name;
  QDialogButtonBox* buttons;
};

TEST(ScriptedPromptsTest, AnswersBoxesInTurnAndKeepsWhatWasAsked) {
  QWidget window;
  ScriptedPrompts scripted;
  bool askedWhileOpen = false;
  // The callback runs while question() has not returned yet: the first box is already recorded and
  // the second not yet asked for, hence a size of 1.
  scripted.answer(QMessageBox::No, [&] { askedWhileOpen = scripted.asked().size() == 1; });
  scripted.answer(QMessageBox::Ok);
  EXPECT_EQ(prompts().question(&window, "Question", "Merge?", QMessageBox::Yes | QMessageBox::No, QMessageBox::No),
            QMessageBox::No);
  EXPECT_TRUE(askedWhileOpen);
  EXPECT_EQ(prompts().ask(nullptr, {QMessageBox::Critical, "Error occured", "Cannot read", QMessageBox::Ok,
                                    QMessageBox::NoButton, "#0 main()"}),
            QMessageBox::Ok);

  const auto& asked = scripted.asked();
  // An ASSERT, since the indexing below would run past the end of a shorter record.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].kind, Kind::Question);
  EXPECT_EQ(asked[0].title, "Question");
  EXPECT_EQ(asked[0].text, "Merge?");
  EXPECT_EQ(asked[0].buttons, QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(asked[0].defaultButton, QMessageBox::No);
  EXPECT_EQ(asked[0].parent, &window);
  EXPECT_EQ(asked[1].kind, Kind::Critical);
  EXPECT_EQ(asked[1].detailedText, "#0 main()");
  EXPECT_EQ(asked[1].parent, nullptr);
}

TEST(ScriptedPromptsTest, ADialogIsShownModallyForTheUsersKeysAndClicks) {
  ScriptedPrompts scripted;
  ScriptedPromptsTestDialog dialog;
  // The callback is only stored here and runs inside exec() below, once the dialog is up. Its
  // first click on OK raises the refusal box, which takes the QMessageBox::Ok queued after it.
  scripted.answerDialog<ScriptedPromptsTestDialog>([](ScriptedPromptsTestDialog& shown) {
    EXPECT_EQ(QApplication::activeModalWidget(), &shown);
    ASSERT_TRUE(shown.name->isVisible());
    EXPECT_GT(shown.name->height(), 0);
    shown.pressOk();  // refused with a box: still open
    EXPECT_TRUE(shown.isVisible());
    // The refused click left the dialog running, so the keys still reach the field and the second
    // click gets past the empty check.
    QTest::keyClicks(shown.name, "Mine");
    shown.pressOk();
  });
  scripted.answer(QMessageBox::Ok);
  EXPECT_EQ(prompts().exec(dialog), QDialog::Accepted);
  EXPECT_EQ(dialog.name->text(), "Mine");
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_FALSE(dialog.isModal()) << "modal only while it runs, as with exec";

  // The dialog is recorded when it is run and the box when it is raised inside it, so the dialog
  // is entry 0 although it closes last.
  const auto& asked = scripted.asked();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].kind, Kind::Dialog);
  EXPECT_EQ(asked[0].title, "Name");
  EXPECT_EQ(asked[0].objectName, "nameDialog");
  // The test dialog declares no Q_OBJECT, so its meta-object is the one it inherits from QDialog.
  EXPECT_EQ(asked[0].dialogClass, "QDialog") << "the class of its meta-object";
  EXPECT_EQ(asked[1].kind, Kind::Critical);
  EXPECT_EQ(asked[1].text, "Name it first");
  EXPECT_EQ(asked[1].parent, &dialog);

  // The same dialog object can be run a second time, and a reject() from the callback ends exec()
  // with Rejected.
  scripted.answerDialog([](QDialog& shown) { shown.reject(); });
  EXPECT_EQ(prompts().exec(dialog), QDialog::Rejected);
}

TEST(ScriptedPromptsTest, FileColourAndButtonAnswers) {
  tavri::test::TempDir folder;
  const QString path = QString::fromStdString(folder.file("data.csv"));
  ScriptedPrompts scripted;
  // Five answers for five prompts: two for the file dialog, two for the colour dialog, one for the
  // box. An empty path and an invalid QColor each stand for the user cancelling.
  scripted.answerFile(path, "CSV (*.csv)");
  scripted.answerFile("");
  scripted.answerColor(Qt::red);
  scripted.answerColor(QColor());
  scripted.answerButton("Open anyway");

  QFileDialog files(nullptr, "Export", QDir::homePath(), "Text (*.txt);;CSV (*.csv)");
  files.setAcceptMode(QFileDialog::AcceptSave);
  EXPECT_EQ(prompts().exec(files), QDialog::Accepted);
  EXPECT_EQ(files.selectedFiles().value(0), path);
  EXPECT_EQ(files.selectedNameFilter(), "CSV (*.csv)");
  EXPECT_EQ(prompts().exec(files), QDialog::Rejected);

  QColorDialog colours;
  EXPECT_EQ(prompts().exec(colours), QDialog::Accepted);
  EXPECT_EQ(colours.selectedColor(), QColor(Qt::red));
  EXPECT_EQ(prompts().exec(colours), QDialog::Rejected);

  QMessageBox box(QMessageBox::Warning, "Warning", "Network drive", QMessageBox::NoButton);
  box.addButton("Cancel", QMessageBox::ActionRole);
  // A button with a text of its own has no StandardButton value, so it is answered by its text and
  // checked through clickedButton() instead of the result of exec().
  QPushButton* openAnyway = box.addButton("Open anyway", QMessageBox::AcceptRole);
  prompts().exec(box);
  EXPECT_EQ(box.clickedButton(), openAnyway);
  ASSERT_EQ(scripted.asked().size(), 5u);
  EXPECT_EQ(scripted.asked()[4].text, "Network drive");
  EXPECT_EQ(scripted.asked()[4].dialogClass, "QMessageBox");
}

// The stand-ins of Qt's static dialog functions build the dialog and run it through exec.
TEST(ScriptedPromptsTest, TheStaticDialogFunctionsRunTheirDialogsThroughTheService) {
  tavri::test::TempDir folder;
  const QString file = QString::fromStdString(folder.file("a.csv"));
  { std::ofstream(file.toStdString()) << "x"; }
  ScriptedPrompts scripted;
  scripted.answerFile(file, "CSV (*.csv)");
  scripted.answerFile("");
  // A callback instead of answerFile(), so that the directory mode can be checked before the
  // folder is filled in.
  scripted.answerDialog<QFileDialog>([&](QFileDialog& dialog) {
    EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
    tavri::test::answerFileDialog(dialog, QString::fromStdString(folder.path().string()));
  });
  QColor opened;
  // The second argument receives the colour the dialog opened with: getColor() is given red and
  // answered with blue, so it returns blue while opened ends up red.
  scripted.answerColor(Qt::blue, &opened);
  scripted.answerDialog<QInputDialog>([](QInputDialog& dialog) {
    EXPECT_EQ(dialog.labelText(), "Name:");
    // The line edit belongs to the inside of QInputDialog and is therefore looked up by type. The
    // keys must come before accept(), which ends the dialog with the text it holds then.
    QTest::keyClicks(dialog.findChild<QLineEdit*>(), "Typed");
    dialog.accept();
  });

  QString filter;
  EXPECT_EQ(prompts().getOpenFileName(nullptr, "Open", folder.path().string().c_str(), "Text (*.txt);;CSV (*.csv)",
                                      &filter),
            file);
  EXPECT_EQ(filter, "CSV (*.csv)");
  EXPECT_TRUE(prompts().getOpenFileNames(nullptr, "Open").isEmpty()) << "cancelled";
  // Compared as QDir objects, so that two spellings of the same folder count as equal.
  EXPECT_EQ(QDir(prompts().getExistingDirectory(nullptr, "Folder")), QDir(folder.path().string().c_str()));
  EXPECT_EQ(prompts().getColor(Qt::red, nullptr, "Colour"), QColor(Qt::blue));
  EXPECT_EQ(opened, QColor(Qt::red));
  bool ok = false;
  EXPECT_EQ(prompts().getText(nullptr, "Enter name", "Name:", QLineEdit::Normal, QString(), &ok), "Typed");
  EXPECT_TRUE(ok);
  ASSERT_EQ(scripted.asked().size(), 5u);
  EXPECT_EQ(scripted.asked()[0].title, "Open");
  // Entries 0 to 2 are the three file dialogs, including the cancelled one, so the colour dialog
  // is entry 3 and the text input entry 4.
  EXPECT_EQ(scripted.asked()[3].title, "Colour");
  EXPECT_EQ(scripted.asked()[4].dialogClass, "QInputDialog");
}

TEST(ScriptedPromptsTest, AShownBoxIsTheRealOneUpAndWaitingUntilItsButtonIsClicked) {
  QWidget window;
  ScriptedPrompts scripted;
  QSize size;
  bool detailsFolded = false;
  // The callback gets the real box while it is up, and Cancel is the button that ends it
  // afterwards. Size and fold state are copied out, so the checks after ask() need not touch the
  // box.
  scripted.answerShown(QMessageBox::Cancel, [&](QMessageBox& box) {
    EXPECT_EQ(QApplication::activeModalWidget(), &box);
    EXPECT_EQ(box.parentWidget(), &window);
    EXPECT_EQ(box.text(), "Cannot read");
    EXPECT_EQ(box.detailedText(), "#0 main()");
    size = box.size();
    // Qt puts the detailed text into a text edit that stays hidden until the details are opened.
    // The flag starts as false, so a box without such an edit fails the test too.
    for (auto* edit : box.findChildren<QTextEdit*>()) detailsFolded = !edit->isVisible();
  });
  EXPECT_EQ(prompts().ask(&window, {QMessageBox::Critical, "Error occured", "Cannot read",
                                    QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton, "#0 main()"}),
            QMessageBox::Cancel);
  EXPECT_GT(size.width(), 0);
  EXPECT_GT(size.height(), 0);
  EXPECT_TRUE(detailsFolded);
  ASSERT_EQ(scripted.asked().size(), 1u);
  EXPECT_EQ(scripted.asked()[0].detailedText, "#0 main()");
}

// A save dialog's own question whether to replace a file comes past the service: it takes the
// next answer all the same, and a No leaves the dialog open for another name.
TEST(ScriptedPromptsTest, ASaveDialogsReplaceQuestionTakesTheNextAnswer) {
  tavri::test::TempDir folder;
  const QString existing = QString::fromStdString(folder.file("kept.csv"));
  const QString fresh = QString::fromStdString(folder.file("fresh.csv"));
  { std::ofstream(existing.toStdString()) << "x"; }
  ScriptedPrompts scripted;
  // Each of the two exec() calls takes one answer for the file dialog and one for its replace
  // question. Yes ends the first run with kept.csv; No keeps the second one open, and the callback
  // goes on to fresh.csv, which is not on disk and so raises no question.
  scripted.answerFile(existing);
  scripted.answer(QMessageBox::Yes);
  scripted.answerDialog<QFileDialog>([&](QFileDialog& dialog) {
    // The replace question is raised and answered with the queued No inside this call, so the
    // dialog's state can be checked right after it.
    tavri::test::answerFileDialog(dialog, existing);
    EXPECT_TRUE(dialog.isVisible()) << "not replaced";
    tavri::test::answerFileDialog(dialog, fresh);
  });
  scripted.answer(QMessageBox::No);

  QFileDialog files(nullptr, "Export", folder.path().string().c_str());
  files.setAcceptMode(QFileDialog::AcceptSave);
  EXPECT_EQ(prompts().exec(files), QDialog::Accepted);
  EXPECT_EQ(files.selectedFiles().value(0), existing);
  EXPECT_EQ(prompts().exec(files), QDialog::Accepted);
  EXPECT_EQ(files.selectedFiles().value(0), fresh);
  const auto& asked = scripted.asked();
  ASSERT_EQ(asked.size(), 4u);
  // The record alternates between file dialog and question, which puts the questions at 1 and 3.
  // The file dialog raises them itself, so they bear its title and have it as parent.
  EXPECT_EQ(asked[1].kind, Kind::Warning);
  EXPECT_EQ(asked[1].title, "Export");
  EXPECT_EQ(asked[1].text, "kept.csv already exists.\nDo you want to replace it?");
  EXPECT_EQ(asked[1].buttons, QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(asked[1].parent, &files);
  EXPECT_EQ(asked[3].kind, Kind::Warning);
}

// Each case runs in a statement of its own: the failure it must raise is caught there.
void scriptedPromptsUnexpectedBox() {
  ScriptedPrompts scripted;
  // With nothing queued the box still returns, and NoButton cannot be mistaken for a choice the
  // user made.
  EXPECT_EQ(prompts().warning(nullptr, "Warning", "Unasked"), QMessageBox::NoButton);
}
void scriptedPromptsUnexpectedDialog() {
  ScriptedPrompts scripted;
  QDialog dialog;
  dialog.setWindowTitle("Settings");
  EXPECT_EQ(prompts().exec(dialog), QDialog::Rejected);
  EXPECT_FALSE(dialog.isVisible());
}
void scriptedPromptsWrongKind() {
  ScriptedPrompts scripted;
  scripted.answer(QMessageBox::Ok);
  QDialog dialog;
  EXPECT_EQ(prompts().exec(dialog), QDialog::Rejected);
}
void scriptedPromptsWrongClass() {
  ScriptedPrompts scripted;
  // accept() is protected in QFileDialog and public in QDialog, hence the cast. Had this callback
  // run on the plain dialog below, the result would be Accepted.
  scripted.answerDialog<QFileDialog>([](QFileDialog& dialog) { static_cast<QDialog&>(dialog).accept(); });
  QDialog dialog;
  EXPECT_EQ(prompts().exec(dialog), QDialog::Rejected);
}
void scriptedPromptsButtonNotOffered() {
  ScriptedPrompts scripted;
  scripted.answer(QMessageBox::Yes);
  prompts().information(nullptr, "Information", "Done");
}
void scriptedPromptsLeftOpen() {
  ScriptedPrompts scripted;
  // The callback neither accepts nor rejects. The service then has to end the dialog itself and
  // count it as rejected, or exec() would never return.
  scripted.answerDialog([](QDialog&) {});
  QDialog dialog;
  dialog.setWindowTitle("Forgotten");
  EXPECT_EQ(prompts().exec(dialog), QDialog::Rejected);
  EXPECT_FALSE(dialog.isVisible());
}
void scriptedPromptsUnused() {
  ScriptedPrompts scripted;
  // Nothing is asked for, so the failure can only come when scripted is destroyed at the end of
  // this function.
  scripted.answer(QMessageBox::Ok);
}

TEST(ScriptedPromptsTest, WhatItWasNotToldToExpectFailsTheTest) {
  // The macro wants exactly one failure whose text contains the given words. The EXPECTs inside
  // the called functions must therefore hold, since a wrong return value would add a second
  // failure and break the case.
  EXPECT_NONFATAL_FAILURE(scriptedPromptsUnexpectedBox(), "unexpected box \"Warning\": Unasked");
  EXPECT_NONFATAL_FAILURE(scriptedPromptsUnexpectedDialog(), "unexpected dialog QDialog \"Settings\"");
  EXPECT_NONFATAL_FAILURE(scriptedPromptsWrongKind(), "the answer for a box met dialog");
  EXPECT_NONFATAL_FAILURE(scriptedPromptsWrongClass(), "was expected, not this dialog");
  EXPECT_NONFATAL_FAILURE(scriptedPromptsButtonNotOffered(), "offers no button");
  EXPECT_NONFATAL_FAILURE(scriptedPromptsLeftOpen(), "\"Forgotten\" was left open");
  EXPECT_NONFATAL_FAILURE(scriptedPromptsUnused(), "an answer for a box was not asked for");
}

TEST(ScriptedPromptsTest, TheServiceBeforeItIsBackAtItsEnd) {
  // Services are compared by address. They nest like a stack: the end of inner brings back outer,
  // and the end of outer brings back the service found here.
  Prompts& standard = prompts();
  {
    ScriptedPrompts outer;
    {
      ScriptedPrompts inner;
      EXPECT_EQ(&prompts(), &inner);
    }
    EXPECT_EQ(&prompts(), &outer);
  }
  EXPECT_EQ(&prompts(), &standard);
}

}  // namespace

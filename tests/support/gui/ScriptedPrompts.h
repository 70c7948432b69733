#pragma once

#include <QColor>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QString>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "Common/prompts/Prompts.h"

namespace tavri::test {

/// Answers a file dialog as a user would: picks the name filter when one is given, chooses the
/// file and accepts, or cancels when the path is empty.
void answerFileDialog(QFileDialog& dialog, const QString& path, const QString& nameFilter = QString());

/// The program's prompts while it exists: answers every box and dialog at once with the next
/// answer the test queued, keeps what was asked in order, and fails the test on a prompt it
/// has no answer for, an answer of the wrong kind, or answers left unused at its end.
///
///   ScriptedPrompts prompts;
///   prompts.answer(QMessageBox::Yes);
///   prompts.answerDialog<SaveProfileDialog>([](SaveProfileDialog& dialog) { ...clicks, keys...; });
///   ... the user's action ...
///   EXPECT_EQ(prompts.asked()[0].title, "Question");
///
/// A box Qt shows of its own, past the service (a save dialog's question whether to replace an
/// existing file, About Qt), is answered with the next answer as well, once it is up, and kept
/// among what was asked.
class ScriptedPrompts : public Prompts {
public:
  enum class Kind { Critical, Warning, Information, Question, Plain, Dialog };

  /// What answers a dialog of that class (a nested type, so that the class is never deduced).
  template <typename Dialog>
  struct Fill {
    using Function = std::function<void(Dialog&)>;
  };

  /// One prompt as it was put to the user.
  struct Asked {
    Kind kind;
    QString title;
    /// A box's text, also of a QMessageBox run as a dialog.
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QString detailedText;
    Qt::TextFormat textFormat = Qt::AutoText;
    const QWidget* parent = nullptr;
    /// A dialog's class (of its meta-object) and object name; empty for a box.
    QString dialogClass;
    QString objectName;
  };

  ScriptedPrompts();
  ~ScriptedPrompts() override;

  /// The next prompt is a box and is answered with this button. `whileOpen` runs first, as
  /// something that happens while the box is open.
  void answer(QMessageBox::StandardButton button, std::function<void()> whileOpen = {});
  /// The next prompt is a box: it is shown as the program's default shows it, handed to `look`
  /// once it is up and waiting for the user, and then this button of it is clicked.
  void answerShown(QMessageBox::StandardButton button, std::function<void(QMessageBox&)> look);

  /// The next prompt is a dialog of this class. It is shown as its exec would show it and
  /// handed to `fill`, which answers as a user would (keys, clicks on its visible widgets)
  /// and closes it; a dialog left open fails the test and is rejected.
  template <typename Dialog = QDialog>
  void answerDialog(const typename Fill<Dialog>::Function& fill) {
    answerAnyDialog([fill](QDialog& dialog) {
      auto* typed = dynamic_cast<Dialog*>(&dialog);
      if (!typed) {
        ADD_FAILURE() << "a " << typeid(Dialog).name() << " was expected, not this dialog";
        dialog.reject();
        return;
      }
      fill(*typed);
    });
  }
  /// The next prompt is a file dialog: it chooses the path (and the name filter when given)
  /// and accepts; an empty path cancels it. `offered`, when given, receives the file name the
  /// dialog came up with.
  void answerFile(const QString& path, const QString& nameFilter = QString(), QString* offered = nullptr);
  /// The next prompt is a colour dialog: accepted with the colour, cancelled with an invalid one.
  /// `opened`, when given, receives the colour it came up with.
  void answerColor(const QColor& color, QColor* opened = nullptr);
  /// The next prompt is a message box run as a dialog (one with buttons of its own): its
  /// button with this text is clicked.
  void answerButton(const QString& text);

  /// Everything asked so far, in order.
  const std::vector<Asked>& asked() const { return asked_; }
  /// The message boxes among them (a QMessageBox run as a dialog counts as a dialog), in order.
  std::vector<Asked> boxes() const;

  int exec(QDialog& dialog) override;
  QMessageBox::StandardButton ask(QWidget* parent, const Box& box) override;

protected:
  /// Shows the dialog as its exec would, modal at its default size, hands it to `fill` and
  /// returns its result; a dialog left open fails the test and is rejected.
  int run(QDialog& dialog, const std::function<void(QDialog&)>& fill);

private:
  struct Answer {
    bool dialog;
    QMessageBox::StandardButton button;
    std::function<void()> whileOpen;
    std::function<void(QDialog&)> fill;
    /// A box shown for real and handed to this before the button is clicked.
    std::function<void(QMessageBox&)> look;
  };

  void answerAnyDialog(std::function<void(QDialog&)> fill);
  /// The next answer when it is of the kind asked; none (and a failure) otherwise.
  bool take(bool dialog, Answer& answer);
  /// Answers a real box shown past the service.
  void answerOwnBox(QMessageBox& box);

  Prompts* previous_;
  std::deque<Answer> answers_;
  std::vector<Asked> asked_;
  /// Real boxes of answerShown being shown: asked through the service, not past it.
  int showing_ = 0;
  /// The dialogs being answered, innermost last: shown by the service, not past it.
  std::vector<const QDialog*> running_;
  /// Watches for boxes shown past the service.
  std::unique_ptr<QObject> ownBoxes_;
};

}  // namespace tavri::test

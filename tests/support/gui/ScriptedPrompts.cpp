/*
 * Stands in for the program's prompt service and answers from a queue. A prompt reaches it by one
 * of three ways: ask for boxes, exec for dialogs, and an event filter on the application for boxes
 * shown past the service. Each way first records the prompt in asked_, then takes the front of
 * answers_, and only then acts, so records and answers pair up in order. The counter showing_ and
 * the stack running_ mark what the service itself is showing, so that the filter does not answer
 * it a second time.
 */
#include "tests/support/gui/ScriptedPrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace tavri::test {

namespace {

// NoIcon leaves the switch and becomes Plain. Dialog never comes from here; exec sets it itself.
ScriptedPrompts::Kind scriptedPromptsKind(QMessageBox::Icon icon) {
  switch (icon) {
  case QMessageBox::Critical: return ScriptedPrompts::Kind::Critical;
  case QMessageBox::Warning: return ScriptedPrompts::Kind::Warning;
  case QMessageBox::Information: return ScriptedPrompts::Kind::Information;
  case QMessageBox::Question: return ScriptedPrompts::Kind::Question;
  case QMessageBox::NoIcon: break;
  }
  return ScriptedPrompts::Kind::Plain;
}

// Hands each message box that comes up while it exists to `shown` at the first turn of the
// box's own event loop: up, laid out and waiting for the user, as the user meets it. Armed by
// the box's show, not by polling.
class ScriptedPromptsBoxWatch : public QObject {
public:
  explicit ScriptedPromptsBoxWatch(std::function<void(QMessageBox&)> shown) : shown_(std::move(shown)) {
    if (qApp) qApp->installEventFilter(this);
  }
  // The application may be gone first: the prompts of a start-up outlive it.
  ~ScriptedPromptsBoxWatch() override {
    if (qApp) qApp->removeEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (!box) return false;
    // A copy, so that the function being called stays whole even if the watch goes during the
    // call.
    const auto shown = shown_;
    // The filter sees the Show event before the box does, so the call waits for the next turn of
    // the event loop. The QPointer covers a box deleted in between, and the watch as context drops
    // the call when the watch goes first.
    QTimer::singleShot(0, this, [box = QPointer<QMessageBox>(box), shown] {
      if (box) shown(*box);
    });
    return false;
  }

private:
  std::function<void(QMessageBox&)> shown_;
};

// Clicks the button with the mouse. When the box lacks it, the box is rejected after the failure,
// since its event loop would otherwise go on waiting.
void scriptedPromptsPress(QMessageBox& box, QMessageBox::StandardButton standard) {
  if (QAbstractButton* button = box.button(standard)) {
    QTest::mouseClick(button, Qt::LeftButton);
    return;
  }
  ADD_FAILURE() << "the box \"" << box.windowTitle().toStdString() << "\" has no button " << standard;
  box.reject();
}

// Gives for instance: box "Question": Replace it? or, for a dialog without text: dialog
// QFileDialog "Open". The three strings go into one arg call, so a "%1" inside a title is not
// replaced in turn.
std::string scriptedPromptsDescription(const ScriptedPrompts::Asked& asked) {
  const QString what = asked.kind == ScriptedPrompts::Kind::Dialog ? "dialog " + asked.dialogClass : "box";
  const QString text = asked.text.isEmpty() ? QString() : ": " + asked.text;
  return QString("%1 \"%2\"%3").arg(what, asked.title, text).toStdString();
}

}  // namespace

void answerFileDialog(QFileDialog& dialog, const QString& path, const QString& nameFilter) {
  if (path.isEmpty()) {
    dialog.reject();
    return;
  }
  if (!nameFilter.isEmpty()) dialog.selectNameFilter(nameFilter);
  dialog.selectFile(path);
  // The whole path typed as well: selectFile cannot move into a folder that does not exist.
  if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setText(path);
  // QFileDialog makes accept protected while QDialog has it public; the call is virtual, so the
  // file dialog's own accept still runs.
  static_cast<QDialog&>(dialog).accept();
}

ScriptedPrompts::ScriptedPrompts()
    : previous_(Prompts::install(this)),
      // Qt's own boxes (a save dialog asking to replace a file, About Qt) do not pass here.
      ownBoxes_(std::make_unique<ScriptedPromptsBoxWatch>([this](QMessageBox& box) {
        // A box without buttons (a "please wait") is not for the user to answer.
        if (showing_ > 0 || box.buttons().isEmpty() || !box.isVisible()) return;
        // A message box run through exec raises a Show event too. If its fill turns the event
        // loop, the watch reports it here, and without this check it would use up a second answer.
        if (std::find(running_.begin(), running_.end(), &box) != running_.end()) return;
        answerOwnBox(box);
      })) {}

ScriptedPrompts::~ScriptedPrompts() {
  // The watch goes first, so no box can call back into this object while it is taken down.
  ownBoxes_.reset();
  Prompts::install(previous_);
  for (const Answer& unused : answers_) {
    ADD_FAILURE() << "an answer for a " << (unused.dialog ? "dialog" : "box") << " was not asked for";
  }
}

void ScriptedPrompts::answer(QMessageBox::StandardButton button, std::function<void()> whileOpen) {
  answers_.push_back({false, button, std::move(whileOpen), {}, {}});
}

// A set `look` is what makes ask show the real box; plain answers leave it empty and no box
// appears.
void ScriptedPrompts::answerShown(QMessageBox::StandardButton button, std::function<void(QMessageBox&)> look) {
  answers_.push_back({false, button, {}, {}, std::move(look)});
}

void ScriptedPrompts::answerAnyDialog(std::function<void(QDialog&)> fill) {
  answers_.push_back({true, QMessageBox::NoButton, {}, std::move(fill), {}});
}

// The function runs only when the prompt comes, so path and filter are copied, and `offered` must
// still be valid then. It receives the name alone, "a.png" for "/tmp/a.png", or an empty string
// when nothing was selected.
void ScriptedPrompts::answerFile(const QString& path, const QString& nameFilter, QString* offered) {
  answerDialog<QFileDialog>([path, nameFilter, offered](QFileDialog& dialog) {
    if (offered) *offered = QFileInfo(dialog.selectedFiles().value(0)).fileName();
    answerFileDialog(dialog, path, nameFilter);
  });
}

void ScriptedPrompts::answerColor(const QColor& color, QColor* opened) {
  answerDialog<QColorDialog>([color, opened](QColorDialog& dialog) {
    // Read before the new colour is set, which would overwrite it.
    if (opened) *opened = dialog.currentColor();
    if (!color.isValid()) {
      dialog.reject();
      return;
    }
    dialog.setCurrentColor(color);
    dialog.accept();
  });
}

void ScriptedPrompts::answerButton(const QString& text) {
  answerDialog<QMessageBox>([text](QMessageBox& box) {
    for (QAbstractButton* button : box.buttons()) {
      // Compares the whole text, including a mnemonic's ampersand: "&Save" is not found as "Save".
      // The first match is clicked.
      if (button->text() != text) continue;
      button->click();
      return;
    }
    ADD_FAILURE() << "the box \"" << box.windowTitle().toStdString() << "\" has no button " << text.toStdString();
    box.reject();
  });
}

std::vector<ScriptedPrompts::Asked> ScriptedPrompts::boxes() const {
  std::vector<Asked> found;
  for (const Asked& asked : asked_) {
    if (asked.kind != Kind::Dialog) found.push_back(asked);
  }
  return found;
}

// The prompt must already be in asked_, as both failure texts describe its last entry. An answer
// of the wrong kind is removed all the same, so the next prompt gets the one after it.
bool ScriptedPrompts::take(bool dialog, Answer& answer) {
  if (answers_.empty()) {
    ADD_FAILURE() << "unexpected " << scriptedPromptsDescription(asked_.back());
    return false;
  }
  answer = std::move(answers_.front());
  answers_.pop_front();
  if (answer.dialog != dialog) {
    ADD_FAILURE() << "the answer for a " << (answer.dialog ? "dialog" : "box") << " met "
                  << scriptedPromptsDescription(asked_.back());
    return false;
  }
  return true;
}

QMessageBox::StandardButton ScriptedPrompts::ask(QWidget* parent, const Box& box) {
  asked_.push_back({scriptedPromptsKind(box.icon), box.title, box.text, box.buttons, box.defaultButton,
                    box.detailedText, box.textFormat, parent, QString(), QString()});
  Answer answer;
  if (!take(false, answer)) return QMessageBox::NoButton;
  // A missing button is reported as a failure. With a `look` the real box is then not shown at
  // all; without one the answer goes on as usual.
  if (!(box.buttons & answer.button)) {
    ADD_FAILURE() << scriptedPromptsDescription(asked_.back()) << " offers no button " << answer.button;
    if (answer.look) return QMessageBox::NoButton;
  }
  if (answer.whileOpen) answer.whileOpen();
  if (!answer.look) return answer.button;

  // The real box of the default, looked at and answered while its own loop runs.
  bool handed = false;
  const auto look = answer.look;
  const auto button = answer.button;
  ScriptedPromptsBoxWatch watch([&handed, look, button](QMessageBox& shown) {
    // Only the first box shown meanwhile is handled; a further one, such as one opened by `look`,
    // is left alone here.
    if (handed) return;
    handed = true;
    look(shown);
    if (shown.isVisible()) scriptedPromptsPress(shown, button);
  });
  // The watch in ownBoxes_ sees this box's Show event as well; the raised count keeps it from
  // taking another answer. The base class's ask returns once the box is closed.
  ++showing_;
  const QMessageBox::StandardButton pressed = Prompts::ask(parent, box);
  --showing_;
  return pressed;
}

void ScriptedPrompts::answerOwnBox(QMessageBox& box) {
  QPushButton* chosen = box.defaultButton();
  asked_.push_back({scriptedPromptsKind(box.icon()), box.windowTitle(), box.text(), box.standardButtons(),
                    chosen ? box.standardButton(chosen) : QMessageBox::NoButton,
                    box.detailedText(), box.textFormat(), box.parentWidget(), QString(), QString()});
  Answer answer;
  if (!take(false, answer)) {
    box.reject();
    return;
  }
  if (answer.whileOpen) answer.whileOpen();
  if (answer.look) answer.look(box);
  // `whileOpen` or `look` may have closed the box already; then there is nothing left to press.
  if (box.isVisible()) scriptedPromptsPress(box, answer.button);
}

int ScriptedPrompts::exec(QDialog& dialog) {
  Asked asked{Kind::Dialog, dialog.windowTitle(), QString(), QMessageBox::NoButton, QMessageBox::NoButton,
              QString(), Qt::AutoText, dialog.parentWidget(), dialog.metaObject()->className(), dialog.objectName()};
  // A message box run as a dialog keeps Kind::Dialog, but its text and buttons are recorded too.
  if (const auto* box = qobject_cast<QMessageBox*>(&dialog)) {
    asked.text = box->text();
    asked.buttons = box->standardButtons();
    asked.detailedText = box->detailedText();
  }
  asked_.push_back(std::move(asked));
  // Prompts of the dialog's own come after it.
  Answer answer;
  if (!take(true, answer)) return QDialog::Rejected;
  return run(dialog, answer.fill);
}

// Runs no event loop of its own: `fill` must close the dialog before it returns, and the result is
// read afterwards.
int ScriptedPrompts::run(QDialog& dialog, const std::function<void(QDialog&)>& fill) {
  // As exec shows it: modal, with no result yet, deleted at the end when it asks to be.
  QPointer<QDialog> shown(&dialog);
  const bool deleteOnClose = dialog.testAttribute(Qt::WA_DeleteOnClose);
  // Otherwise closing the dialog in `fill` could delete it before its result is read. The deletion
  // is made up for at the end.
  dialog.setAttribute(Qt::WA_DeleteOnClose, false);
  const bool wasModal = dialog.testAttribute(Qt::WA_ShowModal);
  dialog.setAttribute(Qt::WA_ShowModal, true);
  dialog.setResult(0);
  // A stack, because `fill` may open a further dialog that comes through here before this one is
  // done.
  running_.push_back(&dialog);
  dialog.show();
  fill(dialog);
  running_.pop_back();
  // The dialog is gone, so nothing below may touch it, not even to restore its attributes.
  if (!shown) {
    ADD_FAILURE() << "the dialog was deleted while it was answered";
    return QDialog::Rejected;
  }
  if (dialog.isVisible()) {
    ADD_FAILURE() << "the dialog " << dialog.metaObject()->className() << " \"" << dialog.windowTitle().toStdString()
                  << "\" was left open";
    dialog.reject();
  }
  if (!wasModal) dialog.setAttribute(Qt::WA_ShowModal, false);
  const int result = dialog.result();
  if (deleteOnClose) delete &dialog;
  return result;
}

}  // namespace tavri::test

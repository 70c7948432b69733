#include "tests/support/gui/ScriptedPrompts.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QFileDialog>
#include <QPointer>

#include "tests/support/gui/FileDialogAnswer.h"

namespace tavri::test {

namespace {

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

std::string scriptedPromptsDescription(const ScriptedPrompts::Asked& asked) {
  const QString what = asked.kind == ScriptedPrompts::Kind::Dialog ? "dialog " + asked.dialogClass : "box";
  const QString text = asked.text.isEmpty() ? QString() : ": " + asked.text;
  return QString("%1 \"%2\"%3").arg(what, asked.title, text).toStdString();
}

}  // namespace

ScriptedPrompts::ScriptedPrompts() : previous_(Prompts::install(this)) {}

ScriptedPrompts::~ScriptedPrompts() {
  Prompts::install(previous_);
  for (const Answer& unused : answers_) {
    ADD_FAILURE() << "an answer for a " << (unused.dialog ? "dialog" : "box") << " was not asked for";
  }
}

void ScriptedPrompts::answer(QMessageBox::StandardButton button, std::function<void()> whileOpen) {
  answers_.push_back({false, button, std::move(whileOpen), {}});
}

void ScriptedPrompts::answerAnyDialog(std::function<void(QDialog&)> fill) {
  answers_.push_back({true, QMessageBox::NoButton, {}, std::move(fill)});
}

void ScriptedPrompts::answerFile(const QString& path, const QString& nameFilter, QString* offered) {
  answerDialog<QFileDialog>([path, nameFilter, offered](QFileDialog& dialog) {
    if (offered) *offered = QFileInfo(dialog.selectedFiles().value(0)).fileName();
    answerFileDialog(dialog, path, nameFilter);
  });
}

void ScriptedPrompts::answerColor(const QColor& color, QColor* opened) {
  answerDialog<QColorDialog>([color, opened](QColorDialog& dialog) {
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
                    box.detailedText, parent, QString(), QString()});
  Answer answer;
  if (!take(false, answer)) return QMessageBox::NoButton;
  if (!(box.buttons & answer.button)) {
    ADD_FAILURE() << scriptedPromptsDescription(asked_.back()) << " offers no button " << answer.button;
  }
  if (answer.whileOpen) answer.whileOpen();
  return answer.button;
}

int ScriptedPrompts::exec(QDialog& dialog) {
  Asked asked{Kind::Dialog, dialog.windowTitle(), QString(), QMessageBox::NoButton, QMessageBox::NoButton,
              QString(), dialog.parentWidget(), dialog.metaObject()->className(), dialog.objectName()};
  if (const auto* box = qobject_cast<QMessageBox*>(&dialog)) {
    asked.text = box->text();
    asked.buttons = box->standardButtons();
    asked.detailedText = box->detailedText();
  }
  asked_.push_back(std::move(asked));
  // Prompts of the dialog's own come after it.
  const std::size_t index = asked_.size() - 1;
  Answer answer;
  if (!take(true, answer)) return QDialog::Rejected;

  // As exec shows it: modal, with no result yet, deleted at the end when it asks to be.
  QPointer<QDialog> shown(&dialog);
  const bool deleteOnClose = dialog.testAttribute(Qt::WA_DeleteOnClose);
  dialog.setAttribute(Qt::WA_DeleteOnClose, false);
  const bool wasModal = dialog.testAttribute(Qt::WA_ShowModal);
  dialog.setAttribute(Qt::WA_ShowModal, true);
  dialog.setResult(0);
  dialog.show();
  answer.fill(dialog);
  if (!shown) {
    ADD_FAILURE() << "the dialog was deleted while it was answered";
    return QDialog::Rejected;
  }
  if (dialog.isVisible()) {
    ADD_FAILURE() << "the " << scriptedPromptsDescription(asked_[index]) << " was left open";
    dialog.reject();
  }
  if (!wasModal) dialog.setAttribute(Qt::WA_ShowModal, false);
  const int result = dialog.result();
  if (deleteOnClose) delete &dialog;
  return result;
}

}  // namespace tavri::test

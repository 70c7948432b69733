/*
 * Gives every prompt one of two ways out, the virtuals ask and exec, so a subclass that overrides
 * these two catches them all. The four message functions only fill a Box for ask. The file,
 * folder, colour and text functions build a Qt dialog on the stack, run it through exec and read
 * the answer from it afterwards. Callers reach the object through prompts(), which prefers the one
 * set with install over a built-in default.
 */
#include "Common/prompts/Prompts.h"

#include <QDialog>
#include <QInputDialog>
#include <QPushButton>

namespace {

// Not owned: install only swaps the pointer, so whoever installs an object keeps it alive until it
// is replaced. Null selects the default.
Prompts* promptsInstalled = nullptr;

// The box QMessageBox's static functions build, with what they cannot show besides.
QMessageBox::StandardButton promptsShowBuilt(QWidget* parent, const Prompts::Box& box) {
  // Starts without buttons, because the loop adds them one by one and needs each QPushButton to
  // look up its role.
  QMessageBox shown(box.icon, box.title, box.text, QMessageBox::NoButton, parent);
  // Tries each standard button bit from the lowest up. For Yes | No, Yes (0x4000) is added before
  // No (0x10000), and the bits between them are skipped.
  for (unsigned mask = QMessageBox::FirstButton; mask <= QMessageBox::LastButton; mask <<= 1) {
    const unsigned standard = box.buttons & mask;
    if (!standard) continue;
    QPushButton* button = shown.addButton(static_cast<QMessageBox::StandardButton>(standard));
    // The first match stays the default; later buttons are only added.
    if (shown.defaultButton()) continue;
    // Without a named default the role decides: Ok has AcceptRole and is chosen, but Yes has
    // YesRole, so a Yes | No box sets none here and leaves the choice to Qt.
    const bool chosen = box.defaultButton == QMessageBox::NoButton
                            ? shown.buttonRole(button) == QMessageBox::AcceptRole
                            : standard == static_cast<unsigned>(box.defaultButton);
    if (chosen) shown.setDefaultButton(button);
  }
  shown.setTextFormat(box.textFormat);
  // An empty text adds no details button, so a box that comes here for its format or icon alone
  // looks plain.
  shown.setDetailedText(box.detailedText);
  if (shown.exec() == -1) return QMessageBox::Cancel;
  // With no clicked button, standardButton gets null and gives NoButton.
  return shown.standardButton(shown.clickedButton());
}

}  // namespace

Prompts::~Prompts() = default;

// The getters read the dialog after this returns. An override that only returns Accepted therefore
// makes getText give back the text it was preset with.
int Prompts::exec(QDialog& dialog) {
  return dialog.exec();
}

QMessageBox::StandardButton Prompts::ask(QWidget* parent, const Box& box) {
  // Qt's static functions take neither details nor a text format, so a box that uses one of them
  // has to be built by hand.
  if (box.detailedText.isEmpty() && box.textFormat == Qt::AutoText) {
    switch (box.icon) {
    case QMessageBox::Critical: return QMessageBox::critical(parent, box.title, box.text, box.buttons, box.defaultButton);
    case QMessageBox::Warning: return QMessageBox::warning(parent, box.title, box.text, box.buttons, box.defaultButton);
    case QMessageBox::Information:
      return QMessageBox::information(parent, box.title, box.text, box.buttons, box.defaultButton);
    case QMessageBox::Question: return QMessageBox::question(parent, box.title, box.text, box.buttons, box.defaultButton);
    // No static function shows a box without an icon, so it leaves the switch for the built one.
    case QMessageBox::NoIcon: break;
    }
  }
  return promptsShowBuilt(parent, box);
}

QMessageBox::StandardButton Prompts::critical(QWidget* parent, const QString& title, const QString& text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton) {
  return ask(parent, {QMessageBox::Critical, title, text, buttons, defaultButton});
}

QMessageBox::StandardButton Prompts::warning(QWidget* parent, const QString& title, const QString& text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton) {
  return ask(parent, {QMessageBox::Warning, title, text, buttons, defaultButton});
}

QMessageBox::StandardButton Prompts::information(QWidget* parent, const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton) {
  return ask(parent, {QMessageBox::Information, title, text, buttons, defaultButton});
}

QMessageBox::StandardButton Prompts::question(QWidget* parent, const QString& title, const QString& text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton) {
  return ask(parent, {QMessageBox::Question, title, text, buttons, defaultButton});
}

QString Prompts::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter, QString* selectedFilter, QFileDialog::Options options) {
  // A cancelled dialog gives an empty list, for which value(0) is an empty string rather than an
  // out-of-range access.
  return openFiles(QFileDialog::ExistingFile, parent, caption, dir, filter, selectedFilter, options).value(0);
}

QStringList Prompts::getOpenFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                      const QString& filter, QString* selectedFilter, QFileDialog::Options options) {
  return openFiles(QFileDialog::ExistingFiles, parent, caption, dir, filter, selectedFilter, options);
}

QStringList Prompts::openFiles(QFileDialog::FileMode mode, QWidget* parent, const QString& caption,
                               const QString& dir, const QString& filter, QString* selectedFilter,
                               QFileDialog::Options options) {
  QFileDialog dialog(parent, caption, dir, filter);
  dialog.setFileMode(mode);
  dialog.setOptions(options);
  // The filter goes both ways: a non-empty one preselects an entry here, and the user's choice is
  // written back below, on acceptance only. After a cancel the caller's string is unchanged.
  if (selectedFilter && !selectedFilter->isEmpty()) dialog.selectNameFilter(*selectedFilter);
  if (exec(dialog) != QDialog::Accepted) return QStringList();
  if (selectedFilter) *selectedFilter = dialog.selectedNameFilter();
  return dialog.selectedFiles();
}

QString Prompts::getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir,
                                      QFileDialog::Options options) {
  QFileDialog dialog(parent, caption, dir);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOptions(options);
  if (exec(dialog) != QDialog::Accepted) return QString();
  return dialog.selectedFiles().value(0);
}

QColor Prompts::getColor(const QColor& initial, QWidget* parent, const QString& title,
                         QColorDialog::ColorDialogOptions options) {
  QColorDialog dialog(parent);
  // An empty title keeps the caption Qt gives the dialog.
  if (!title.isEmpty()) dialog.setWindowTitle(title);
  dialog.setOptions(options);
  dialog.setCurrentColor(initial);
  // An invalid colour means cancelled; callers tell it apart with isValid.
  if (exec(dialog) != QDialog::Accepted) return QColor();
  // Qt sets this colour when the dialog itself is accepted, so an exec override has to accept the
  // dialog, not just return Accepted.
  return dialog.selectedColor();
}

QString Prompts::getText(QWidget* parent, const QString& title, const QString& label, QLineEdit::EchoMode echo,
                         const QString& text, bool* ok) {
  QInputDialog dialog(parent);
  dialog.setWindowTitle(title);
  dialog.setLabelText(label);
  dialog.setTextValue(text);
  dialog.setTextEchoMode(echo);
  const bool accepted = exec(dialog) == QDialog::Accepted;
  // An accepted empty text and a cancel both return an empty string; only this flag separates
  // them.
  if (ok) *ok = accepted;
  return accepted ? dialog.textValue() : QString();
}

// Hand the returned pointer back to install to undo a replacement. It is null when the default was
// in use, and installing null brings the default back, so nested replacements unwind in reverse
// order.
Prompts* Prompts::install(Prompts* replacement) {
  Prompts* previous = promptsInstalled;
  promptsInstalled = replacement;
  return previous;
}

Prompts& prompts() {
  // Built on the first call, and kept even while a replacement is installed.
  static Prompts standard;
  return promptsInstalled ? *promptsInstalled : standard;
}

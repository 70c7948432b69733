#pragma once

#include <QColor>
#include <QColorDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

/// Every modal dialog and message box of the program runs through here, so that a test can
/// answer it at once and see what the user was asked. The default runs them as Qt does:
/// the dialog's exec and the static QMessageBox functions. It names QMessageBox's buttons, so
/// it belongs in the .cpp files that prompt, not in headers.
class Prompts {
public:
  /// A message box: what it shows and offers.
  struct Box {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title{};
    QString text{};
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    /// None: the first button that accepts, as QMessageBox's static functions choose.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    /// Shown behind the box's "Show Details..." button (a backtrace, a long log).
    QString detailedText{};
    Qt::TextFormat textFormat = Qt::AutoText;
  };

  Prompts() = default;
  Prompts(const Prompts&) = delete;
  Prompts& operator=(const Prompts&) = delete;
  virtual ~Prompts();

  /// Runs the dialog modally; its result (QDialog::Accepted or Rejected, or what it returns with done).
  virtual int exec(QDialog& dialog);
  /// Shows the box modally over the parent; the button pressed (Cancel or NoButton when closed without one).
  virtual QMessageBox::StandardButton ask(QWidget* parent, const Box& box);

  // The static QMessageBox functions of the same names and arguments, run through ask.
  QMessageBox::StandardButton critical(QWidget* parent, const QString& title, const QString& text,
                                       QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                       QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
  QMessageBox::StandardButton warning(QWidget* parent, const QString& title, const QString& text,
                                      QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                      QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
  QMessageBox::StandardButton information(QWidget* parent, const QString& title, const QString& text,
                                          QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                          QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
  QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                       QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
                                       QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

  // The static QFileDialog, QColorDialog and QInputDialog functions of the same names and
  // arguments, their dialogs run through exec.
  QString getOpenFileName(QWidget* parent, const QString& caption = QString(), const QString& dir = QString(),
                          const QString& filter = QString(), QString* selectedFilter = nullptr,
                          QFileDialog::Options options = QFileDialog::Options());
  QStringList getOpenFileNames(QWidget* parent, const QString& caption = QString(), const QString& dir = QString(),
                               const QString& filter = QString(), QString* selectedFilter = nullptr,
                               QFileDialog::Options options = QFileDialog::Options());
  QString getExistingDirectory(QWidget* parent, const QString& caption = QString(), const QString& dir = QString(),
                               QFileDialog::Options options = QFileDialog::ShowDirsOnly);
  QColor getColor(const QColor& initial = Qt::white, QWidget* parent = nullptr, const QString& title = QString(),
                  QColorDialog::ColorDialogOptions options = QColorDialog::ColorDialogOptions());
  QString getText(QWidget* parent, const QString& title, const QString& label,
                  QLineEdit::EchoMode echo = QLineEdit::Normal, const QString& text = QString(), bool* ok = nullptr);

  /// Makes `replacement` the process's prompts (nullptr: the default again); returns the one it replaces.
  static Prompts* install(Prompts* replacement);

private:
  QStringList openFiles(QFileDialog::FileMode mode, QWidget* parent, const QString& caption, const QString& dir,
                        const QString& filter, QString* selectedFilter, QFileDialog::Options options);
};

/// The process's prompts (GUI thread only).
Prompts& prompts();

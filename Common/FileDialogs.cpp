/*
 * Wraps Qt's open and save dialogs so that each kind starts in the folder it used last, kept in
 * QSettings under a key of its own. A folder given by the caller wins over the remembered one, and
 * only a completed choice updates the setting. A single file to open is asked for through the
 * function for several files, so both share the handling of folder and filter.
 */
#include "Common/FileDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include "Common/prompts/Prompts.h"

namespace {
const char* const FileDialogsLastOpenDir = "LastOpenDir";
const char* const FileDialogsLastSaveDir = "LastSaveDir";
}  // namespace

QString getOpenFileNameWithLastDir(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter, QString* selectedFilter,
                                   QFileDialog::Options options) {
  const QStringList files =
      getOpenFileNamesWithLastDir(parent, caption, dir, filter, selectedFilter, options, false);
  return files.isEmpty() ? QString() : files.first();
}

QStringList getOpenFileNamesWithLastDir(QWidget* parent, const QString& caption, const QString& dir,
                                        const QString& filter, QString* selectedFilter,
                                        QFileDialog::Options options, bool multipleFiles) {
  QSettings settings;
  const QString start = dir.isEmpty() ? settings.value(FileDialogsLastOpenDir).toString() : dir;
  QString chosenFilter = selectedFilter ? *selectedFilter : QString();
  QStringList files;
  if (multipleFiles) {
    files = prompts().getOpenFileNames(parent, caption, start, filter, &chosenFilter, options);
  } else {
    const QString file = prompts().getOpenFileName(parent, caption, start, filter, &chosenFilter, options);
    if (!file.isEmpty()) files << file;
  }
  if (files.isEmpty()) return {};
  for (QString& file : files) file = QDir::toNativeSeparators(file);
  settings.setValue(FileDialogsLastOpenDir, QFileInfo(files.first()).absolutePath());
  // A cancelled dialog has returned before this point, so the caller's filter is then left as it
  // was.
  if (selectedFilter) *selectedFilter = chosenFilter;
  return files;
}

QString getSaveFileNameWithLastDir(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& fileName, const QString& filter,
                                   QString* selectedFilter, QFileDialog::Options options) {
  QSettings settings;
  QString start = dir.isEmpty() ? settings.value(FileDialogsLastSaveDir).toString() : dir;
  if (!fileName.isEmpty()) {
    QString cleaned = fileName;
    // A suggested "a:b/c" becomes "a_b-c"; left in, the slash would be read as a folder.
    cleaned.replace(':', '_').replace('\\', '-').replace('/', '-');
    // Without a folder the bare name: a separator before it would start in the root.
    start = start.isEmpty() ? cleaned : start + QDir::separator() + cleaned;
  }
  QString chosenFilter = selectedFilter ? *selectedFilter : QString();
  // Run through the prompts, so that a test answers it as a user would.
  QFileDialog dialog(parent, caption, QString(), filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOptions(options);
  const QFileInfo startInfo(start);
  // With the folder "/data" and the name "run", start is "/data/run": the dialog opens in "/data"
  // with "run" filled in. If that path is itself a folder, the dialog opens inside it without a
  // name. An empty start leaves the folder to Qt.
  if (startInfo.isDir()) {
    dialog.setDirectory(start);
  } else if (!start.isEmpty()) {
    dialog.setDirectory(startInfo.absolutePath());
    dialog.selectFile(startInfo.fileName());
  }
  if (!chosenFilter.isEmpty()) dialog.selectNameFilter(chosenFilter);
  QString result;
  if (prompts().exec(dialog) == QDialog::Accepted) {
    // value(0) yields an empty string for an empty list, where first() would need an element.
    result = dialog.selectedFiles().value(0);
    chosenFilter = dialog.selectedNameFilter();
  }
  if (!result.isEmpty()) {
    settings.setValue(FileDialogsLastSaveDir, QFileInfo(result).absolutePath());
    const QString suffix = suffixFromFilter(chosenFilter);
    // With "PNG File (*.png)", "shot" becomes "shot.png" and "shot.PNG" stays. The suffix "*"
    // comes from a filter such as "All files (*.*)" and adds nothing.
    if (!suffix.isEmpty() && suffix != "*" && !result.endsWith("." + suffix, Qt::CaseInsensitive)) {
      result += "." + suffix;
    }
  }
  // This is also reached after a cancel, when chosenFilter still holds the filter passed in.
  if (selectedFilter) *selectedFilter = chosenFilter;
  return result;
}

QString lastSaveDirOr(const QString& fallback) {
  const QString remembered = QSettings().value(FileDialogsLastSaveDir).toString();
  return remembered.isEmpty() ? fallback : remembered;
}

QString suffixFromFilter(const QString& filter) {
  // The whole filter has to match up to its closing parenthesis, so "All files (*)", which has no
  // dot, gives an empty suffix.
  static const QRegularExpression pattern(QRegularExpression::anchoredPattern(R"(.*\(\*\.(.*)\))"));
  const auto match = pattern.match(filter);
  return match.hasMatch() ? match.captured(1) : QString();
}

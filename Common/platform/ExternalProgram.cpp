/*
 * Resolves a plain file name inside the program's own folder and launches it detached; `start`
 * relies on `pathOf` to reject other names.
 */
#include "Common/platform/ExternalProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

QString ExternalProgram::pathOf(const QString& name) {
  if (name.isEmpty() || name.contains('/') || name.contains('\\') || name == "." || name == "..") return QString();
  return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(name);
}

bool ExternalProgram::start(const QString& name, const QStringList& arguments) {
  const QString path = pathOf(name);
  // A missing file is not executable either, so one test covers both.
  if (path.isEmpty() || !QFileInfo(path).isExecutable()) return false;
  return QProcess::startDetached(path, arguments);
}

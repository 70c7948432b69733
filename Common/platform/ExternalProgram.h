#pragma once

#include <QString>
#include <QStringList>

/// A helper program shipped in the program's own folder, started on its own with an argument
/// list (no shell: nothing in an argument is ever run as a command).
class ExternalProgram {
public:
  /// The program's absolute path; empty for a name that is not a plain file name.
  static QString pathOf(const QString& name);
  /// Starts it detached; false when it does not exist or cannot be started.
  static bool start(const QString& name, const QStringList& arguments);
};

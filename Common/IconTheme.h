#pragma once

#include <QIcon>
#include <QString>

/// The pictures of the program's commands. A command with a common meaning (open, save,
/// export, delete, zoom, copy, ...) shows the picture of the installed icon theme, the rest
/// show the program's own drawings in the compiled-in images. Without the theme every command
/// falls back to the program's drawing of the same resource.
class IconTheme {
public:
  /// The freedesktop icon theme the program asks for: the desktop is not asked, there may be none.
  static const char* const Name;

  /// Makes the program's theme the current one; before any icon is made.
  static void install();

  /// The theme's picture named for the resource (":/Menus/Open"), else the resource's drawing.
  static QIcon icon(const QString& resource);

  /// A checkable command's picture: off shows while unchecked, on while checked.
  static QIcon icon(const QString& off, const QString& on);

  /// The theme's name of the picture that stands for the resource; empty when the program
  /// draws its own.
  static QString themeName(const QString& resource);
};

/*
 * Finds the picture for a command by translating its resource path into an icon theme name and
 * asking Qt's theme for it, with the compiled-in drawing as the fallback. install() sets the
 * search paths and the theme that later lookups use, so it has to run before icons are made.
 * Lookups go through iconThemeResourcePath(), so both spellings of a path reach the same table
 * entry. A checkable command gets an icon whose engine holds two finished icons and picks one by
 * state.
 */
#include "Common/IconTheme.h"

#include <QIconEngine>
#include <QPainter>
#include <QStandardPaths>
#include <QStringList>

#include <map>
#include <utility>

namespace {

// Resources whose command means what a freedesktop icon name says; the others have no
// counterpart in the theme (m/z intervals, regions, views of the image stack, ...).
const std::map<QString, QString>& iconThemeNames() {
  // Built once, on the first lookup. Keys need the ":/" spelling, and several may share a name:
  // both ":/Common/Cog" and ":/Menus/Parameter" show "configure". A resource without an entry
  // keeps its own drawing.
  static const std::map<QString, QString> names{
      {":/Menus/New", "document-new"},
      {":/Menus/Open", "document-open"},
      {":/Menus/OpenRecent", "document-open-recent"},
      {":/Menus/Save", "document-save"},
      {":/Menus/Export", "document-export"},
      {":/Menus/Import", "document-import"},
      {":/Menus/Delete", "edit-delete"},
      {":/Menus/Edit", "document-edit"},
      {":/Menus/Help", "help-contents"},
      {":/Menus/About", "help-about"},
      {":/Menus/Parameter", "configure"},
      {":/Menus/ExclamationMark", "dialog-warning"},
      {":/Common/Cog", "configure"},
      {":/Common/Close", "application-exit"},
      {":/Common/Run", "system-run"},
      {":/Toolbars/ZoomIn", "zoom-in"},
      {":/Toolbars/ZoomOut", "zoom-out"},
      {":/Toolbars/ZoomReset", "zoom-fit-best"},
      {":/Toolbars/Copy", "edit-copy"},
      {":/Toolbars/Clipboard", "edit-paste"},
      {":/Toolbars/Screenshot", "camera-photo"},
      {":/Toolbars/Plus", "list-add"},
      {":/Toolbars/Minus", "list-remove"},
      {":/Toolbars/Up", "go-up"},
      {":/Toolbars/Down", "go-down"},
      {":/Toolbars/Left", "go-previous"},
      {":/Toolbars/Right", "go-next"},
      {":/Toolbars/Search", "edit-find"},
      {":/Toolbars/Filter", "view-filter"},
      {":/Toolbars/Tag", "tag"},
      {":/Toolbars/Clear", "edit-clear-list"},
      {":/Toolbars/Unselect", "edit-select-none"},
      {":/Toolbars/ColorDialog", "format-fill-color"},
      {":/Toolbars/ReportTable", "view-form-table"},
      {":/Toolbars/Visible", "layer-visible-on"},
      {":/Toolbars/Invisible", "layer-visible-off"},
      {":/Plotter/Locked", "object-locked"},
      {":/Plotter/Unlocked", "object-unlocked"},
      {":/Registration/RotateLeft", "object-rotate-left"},
      {":/Registration/RotateRight", "object-rotate-right"},
      {":/Registration/FlipHorizontal", "object-flip-horizontal"},
      {":/Registration/FlipLeftRight", "object-flip-horizontal"},
      {":/Registration/FlipVertical", "object-flip-vertical"},
      {":/Registration/FlipUpDown", "object-flip-vertical"},
      {":/SpatialView/Undo", "edit-undo"},
      {":/SpatialView/Movie", "media-record"},
      {":/SpatialView/Crop", "transform-crop"},
      {":/SpatialView/Warning", "dialog-warning"},
      {":/StorageObjects/BookmarkAdd", "bookmark-new"},
  };
  return names;
}

// ":Toolbars/Tag" names the same resource as ":/Toolbars/Tag".
QString iconThemeResourcePath(const QString& resource) {
  // ":Toolbars/Tag" loses its colon and gets ":/" in front; a path that already starts with ":/"
  // passes unchanged, so applying this twice does no harm.
  if (resource.startsWith(':') && !resource.startsWith(":/")) return ":/" + resource.mid(1);
  return resource;
}

// Two pictures, one per check state; each is asked as an unchecked icon.
class IconThemeToggleEngine : public QIconEngine {
public:
  IconThemeToggleEngine(QIcon off, QIcon on) : off_(std::move(off)), on_(std::move(on)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    // The check state is used up in choosing the icon. The chosen one is then asked for its Off
    // picture, which is where QIcon files a picture added without a state.
    part(state).paint(painter, rect, Qt::AlignCenter, mode, QIcon::Off);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return part(state).pixmap(size, mode, QIcon::Off);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return part(state).actualSize(size, mode, QIcon::Off);
  }
  // The base engine reports no sizes, so the list has to come from the icon that is shown in this
  // state.
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) const override {
    return part(state).availableSizes(mode, QIcon::Off);
  }
  // Qt calls this when a shared QIcon has to detach, and the new QIcon owns the copy. The two
  // icons inside are implicitly shared, so no pictures are duplicated.
  QIconEngine* clone() const override { return new IconThemeToggleEngine(off_, on_); }
  QString key() const override { return QStringLiteral("IconThemeToggleEngine"); }

private:
  const QIcon& part(QIcon::State state) const { return state == QIcon::On ? on_ : off_; }

  QIcon off_;
  QIcon on_;
};

}  // namespace

const char* const IconTheme::Name = "oxygen";

void IconTheme::install() {
  // Not every platform plug-in looks where Debian puts the themes (the offscreen one does not).
  QStringList paths = QIcon::themeSearchPaths();
  for (const QString& folder :
       QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, "icons", QStandardPaths::LocateDirectory)) {
    // Folders are added behind the existing ones, which keeps Qt's own search order, and a second
    // call to install() adds nothing twice.
    if (!paths.contains(folder)) paths << folder;
  }
  QIcon::setThemeSearchPaths(paths);
  QIcon::setThemeName(QString::fromLatin1(Name));
}

QString IconTheme::themeName(const QString& resource) {
  // The path is normalised here too, because callers may come directly and not through icon().
  const auto found = iconThemeNames().find(iconThemeResourcePath(resource));
  return found == iconThemeNames().end() ? QString() : found->second;
}

QIcon IconTheme::icon(const QString& resource) {
  const QString path = iconThemeResourcePath(resource);
  const QString name = themeName(path);
  if (name.isEmpty()) return QIcon(path);
  // Qt returns the second icon when the theme has no picture of that name, so a missing or partial
  // theme still leaves each command its drawing.
  return QIcon::fromTheme(name, QIcon(path));
}

QIcon IconTheme::icon(const QString& off, const QString& on) {
  // QIcon takes ownership of the engine. Each state is looked up on its own, so one picture can
  // come from the theme while the other is the program's drawing.
  return QIcon(new IconThemeToggleEngine(icon(off), icon(on)));
}

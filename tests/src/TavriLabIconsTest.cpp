// The pictures of the main window's commands: every action of the tool bars and every button of
// the side panel's sections shows the icon theme's picture or one of the program's own drawings,
// and says in its tool tip what it does.
#include <QAction>
#include <QDirIterator>
#include <QIcon>
#include <QImage>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <vector>

#include "Common/IconTheme.h"
#include "src/Model/TavriLabModel.h"
#include "src/ModelControl/ModelControl.h"
#include "src/TavriLab.h"

namespace {

QImage tavriLabIconsPicture(const QIcon& icon, QIcon::State state = QIcon::Off) {
  return icon.pixmap(32, 32, QIcon::Normal, state).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Every compiled-in still image, as the program draws it and as the theme may replace it.
std::vector<QImage> tavriLabIconsKnownPictures() {
  std::vector<QImage> pictures;
  QDirIterator it(":/", QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (path.startsWith(":/qt-project.org")) continue;
    pictures.push_back(tavriLabIconsPicture(QIcon(path)));
    pictures.push_back(tavriLabIconsPicture(IconTheme::icon(path)));
  }
  return pictures;
}

bool tavriLabIconsIsKnown(const std::vector<QImage>& known, const QImage& picture) {
  for (const QImage& candidate : known) {
    if (candidate == picture) return true;
  }
  return false;
}

// What a user can press: the tool bars' actions (not their separators and embedded fields) and
// the side panel's buttons.
struct TavriLabIconsCommand {
  QString name;
  QIcon icon;
  QString toolTip;
  bool checkable;
};

std::vector<TavriLabIconsCommand> tavriLabIconsCommands(const TavriLab& window) {
  std::vector<TavriLabIconsCommand> commands;
  for (const QToolBar* bar : window.findChildren<QToolBar*>()) {
    for (const QAction* action : bar->actions()) {
      if (action->isSeparator() || qobject_cast<const QWidgetAction*>(action)) continue;
      commands.push_back({bar->objectName() + "/" + action->objectName() + " " + action->text(), action->icon(),
                          action->toolTip(), action->isCheckable()});
    }
  }
  for (const QToolButton* button : window.findChild<ModelControl*>()->findChildren<QToolButton*>()) {
    // An action of a tool bar above, or a tab bar's own scroll arrow.
    if (button->defaultAction() || qobject_cast<const QTabBar*>(button->parentWidget())) continue;
    commands.push_back({"side panel/" + button->objectName(), button->icon(), button->toolTip(), button->isCheckable()});
  }
  return commands;
}

TEST(TavriLabIcons, EveryToolBarAndSectionCommandShowsAKnownPictureAndKeepsItsToolTip) {
  TavriLabModel model("Model", nullptr);
  TavriLab window(&model, false);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const std::vector<QImage> known = tavriLabIconsKnownPictures();
  const auto commands = tavriLabIconsCommands(window);
  ASSERT_GT(commands.size(), 60u) << "the views' tool bars, the spectrum view's and the sections' buttons";
  for (const auto& command : commands) {
    SCOPED_TRACE(command.name.toStdString());
    EXPECT_FALSE(command.icon.isNull());
    EXPECT_FALSE(command.toolTip.isEmpty());
    EXPECT_TRUE(tavriLabIconsIsKnown(known, tavriLabIconsPicture(command.icon)));
    if (command.checkable) EXPECT_TRUE(tavriLabIconsIsKnown(known, tavriLabIconsPicture(command.icon, QIcon::On)));
  }
}

struct TavriLabIconsThemeCase {
  const char* resource;
  const char* themeName;  // empty: the program's own drawing
};

class TavriLabIconsTheme : public testing::TestWithParam<TavriLabIconsThemeCase> {
protected:
  void TearDown() override { IconTheme::install(); }
};

// Open, save, export, delete, zoom and fit come from the installed theme; a picture of the
// program's own objects is its own drawing; without the theme every command keeps a picture.
TEST_P(TavriLabIconsTheme, CommonCommandsTakeTheThemesPictureAndFallBackToTheProgramsDrawing) {
  const QString resource = QString::fromLatin1(GetParam().resource);
  const QString name = QString::fromLatin1(GetParam().themeName);
  const QImage drawing = tavriLabIconsPicture(QIcon(resource));
  ASSERT_FALSE(drawing.isNull());

  IconTheme::install();
  const QIcon themed = IconTheme::icon(resource);
  EXPECT_EQ(IconTheme::themeName(resource), name);
  EXPECT_EQ(themed.name(), name);
  if (name.isEmpty()) EXPECT_EQ(tavriLabIconsPicture(themed), drawing);
  else EXPECT_NE(tavriLabIconsPicture(themed), drawing) << "the theme's picture, not the drawing";

  QIcon::setThemeName("no-such-theme");
  EXPECT_EQ(tavriLabIconsPicture(IconTheme::icon(resource)), drawing);
}

INSTANTIATE_TEST_SUITE_P(Commands, TavriLabIconsTheme,
                         testing::Values(TavriLabIconsThemeCase{":/Menus/Open", "document-open"},
                                         TavriLabIconsThemeCase{":/Menus/Save", "document-save"},
                                         TavriLabIconsThemeCase{":/Menus/Export", "document-export"},
                                         TavriLabIconsThemeCase{":/Menus/Delete", "edit-delete"},
                                         TavriLabIconsThemeCase{":/Toolbars/ZoomIn", "zoom-in"},
                                         TavriLabIconsThemeCase{":/Toolbars/ZoomReset", "zoom-fit-best"},
                                         TavriLabIconsThemeCase{":Toolbars/Copy", "edit-copy"},
                                         TavriLabIconsThemeCase{":/StorageObjects/MzRangeAdd", ""},
                                         TavriLabIconsThemeCase{":/SpatialView/Polygon", ""}),
                         [](const auto& info) { return std::to_string(info.index); });

}  // namespace

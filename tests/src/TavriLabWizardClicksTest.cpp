// Two clicks at one place on the Next, Back and Finish buttons of the program's wizards, each
// opened from the main window's File menu: a double-click presses once, two clicks further
// apart than the double-click interval press twice.
#include <QAbstractButton>
#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <QTreeView>
#include <QWizard>

#include <gtest/gtest.h>

#include <string>

#include "Importer/ImporterWizard.h"
#include "Importer/Storage/StorageImportWizard.h"
#include "Registration/CoRegistrationWizard.h"
#include "Registration/RegistrationWizard.h"
#include "tests/src/TavriLabTesting.h"
#include "tests/support/gui/DoubleClicks.h"

namespace {

using tavri::test::TwoClicks;

// The wizard's pages, as its Back and Next walk them.
enum TavriLabWizardPage { InstrumentPage = 0, DataSetsPage = 1, MassRangePage = 2, BaselinePage = 3, ImportPage = 4 };

void tavriLabWizardClick(QWidget& widget) {
  ASSERT_TRUE(widget.isVisible() && widget.width() > 0 && widget.height() > 0 && !widget.visibleRegion().isEmpty())
      << widget.objectName().toStdString();
  QWidget* window = widget.window();
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget.mapTo(window, widget.rect().center()));
}

// Clicks the check box of the row's first cell.
void tavriLabWizardTick(QTreeView& view, const QModelIndex& index) {
  QStyleOptionViewItem option;
  option.initFrom(view.viewport());
  option.rect = view.visualRect(index);
  option.features |= QStyleOptionViewItem::HasCheckIndicator;
  const QRect box = view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &view);
  QWidget* top = view.window();
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, view.viewport()->mapTo(top, box.center()));
  ASSERT_EQ(index.data(Qt::CheckStateRole).toInt(), Qt::Checked) << index.row();
}

void tavriLabWizardClickTwice(QAbstractButton* button, TwoClicks how) {
  ASSERT_TRUE(button && button->isVisible() && button->isEnabled() && !button->visibleRegion().isEmpty());
  tavri::test::clickTwice(*button, how);
}

class TavriLabWizardClicks : public TavriLabTest, public testing::WithParamInterface<TwoClicks> {
protected:
  void SetUp() override {
    TavriLabTest::SetUp();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }

  // File, then the submenu (none: the entry is in File itself), then the entry: each menu
  // opened with the mouse, the submenu once it is up.
  void chooseFromFile(const char* submenu, QAction* entry) {
    QMenuBar* bar = window_->menuBar();
    auto* file = window_->findChild<QMenu*>("menuFile");
    ASSERT_TRUE(bar->isVisible() && file && entry);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
    ASSERT_TRUE(file->isVisible());
    QMenu* menu = file;
    if (submenu) {
      menu = window_->findChild<QMenu*>(submenu);
      ASSERT_TRUE(menu && menu->menuAction()->isEnabled());
      QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(menu->menuAction()).center());
      ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    }
    ASSERT_TRUE(entry->isEnabled() && menu->actionGeometry(entry).height() > 0);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
  }

  // A project whose optical image is a real picture, with a region on each of its spots.
  QString projectWithPicture() {
    const QString path = project("picture.tvl");
    auto storage = reopen(path);
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    storage->addOpticalImage(tavri::ms::ObjectName("Slide"),
                             tavri::ms::ImageRecord{std::vector<char>(png.begin(), png.end()), ".png"},
                             tavri::ms::TransformMatrix(), tavri::ms::TransformMatrix(), {0, 1, 2});
    const auto root = storage->getRootRegion();
    for (std::uint64_t spot = 0; spot < 3; ++spot) {
      storage->addRegion(*root, tavri::ms::ObjectName("Section " + std::to_string(spot + 1)), {spot});
    }
    storage->flush();
    picture.save(QString::fromStdString(folder_.file("photo.png")));
    return path;
  }
};

TEST_P(TavriLabWizardClicks, MoveOnePageForADoubleClickAndTwoForTwoClicks) {
  const TwoClicks how = GetParam();
  const bool twice = how == TwoClicks::TwoClicksApart;
  const QString dataSet = project("source.tvl");
  tavri::test::ScriptedPrompts prompts;
  bool filled = false;
  prompts.answerDialog<ImporterWizard>([&](ImporterWizard& wizard) {
    auto next = [&] { return wizard.button(QWizard::NextButton); };
    ASSERT_EQ(wizard.currentId(), InstrumentPage);
    tavriLabWizardClick(*next());
    ASSERT_EQ(wizard.currentId(), DataSetsPage);
    prompts.answerFile(dataSet);
    tavriLabWizardClick(*wizard.findChild<QToolButton*>("addSequenceButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return next()->isEnabled(); })) << "the data set was added";

    // The mass range page may widen the wizard as it comes up, beyond the screen's edge where the
    // wizard stands at it, so the two clicks start from there. Next: the baseline page, and the
    // import page only for two clicks.
    tavriLabWizardClick(*next());
    ASSERT_EQ(wizard.currentId(), MassRangePage);
    tavriLabWizardClickTwice(next(), how);
    ASSERT_EQ(wizard.currentId(), twice ? ImportPage : BaselinePage);
    // Back the same way.
    tavriLabWizardClickTwice(wizard.button(QWizard::BackButton), how);
    ASSERT_EQ(wizard.currentId(), MassRangePage);

    // On to the last page one click at a time; Import asks where to save, once per press. The
    // user cancels that question and stays on the page.
    for (const int page : {BaselinePage, ImportPage}) {
      tavriLabWizardClick(*next());
      ASSERT_EQ(wizard.currentId(), page);
    }
    auto* import = wizard.button(QWizard::FinishButton);
    ASSERT_EQ(import->text(), "Import");
    const std::size_t asked = prompts.asked().size();
    prompts.answerFile(QString());
    if (twice) prompts.answerFile(QString());
    tavriLabWizardClickTwice(import, how);
    EXPECT_EQ(prompts.asked().size() - asked, twice ? 2u : 1u) << "save dialogs shown";
    EXPECT_EQ(wizard.currentId(), ImportPage);
    tavriLabWizardClick(*wizard.button(QWizard::CancelButton));
    filled = true;
  });
  chooseFromFile("menuNew", action("actionTofProject"));
  EXPECT_TRUE(filled) << "the wizard came up and the road went to its end";
}

// Two pages: Finish takes Next's place on the second, where the second click of a double-click
// on Next lands.
TEST_P(TavriLabWizardClicks, CoRegistrationGoesToItsLastPageWithoutFinishing) {
  const TwoClicks how = GetParam();
  open(projectWithPicture());
  tavri::test::ScriptedPrompts prompts;
  bool filled = false;
  prompts.answerDialog<CoRegistrationWizard>([&](CoRegistrationWizard& wizard) {
    prompts.answerFile(QString::fromStdString(folder_.file("photo.png")));
    tavriLabWizardClick(*wizard.currentPage()->findChild<QToolButton*>("openFileButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard.button(QWizard::NextButton)->isEnabled(); }));
    tavriLabWizardClickTwice(wizard.button(QWizard::NextButton), how);
    if (how == TwoClicks::TwoClicksApart) {
      EXPECT_FALSE(wizard.isVisible()) << "the second click finished the wizard";
      filled = true;
      return;
    }
    ASSERT_TRUE(wizard.isVisible()) << "not finished";
    ASSERT_EQ(wizard.currentId(), 1);
    tavriLabWizardClickTwice(wizard.button(QWizard::BackButton), how);
    ASSERT_EQ(wizard.currentId(), 0);
    tavriLabWizardClick(*wizard.button(QWizard::CancelButton));
    filled = true;
  });
  chooseFromFile("menuImport", action("actionCo_Register_New_Image"));
  EXPECT_TRUE(filled) << "the wizard came up and the road went to its end";
  EXPECT_EQ(prompts.boxes().size(), 0u);
  EXPECT_EQ(model_.getStorage()->getOpticalImages().size(), how == TwoClicks::TwoClicksApart ? 2u : 1u)
      << "the new picture is stored only when Finish was pressed";
}

// A page per section: the settings, then sections 2 and 3.
TEST_P(TavriLabWizardClicks, TheRegistrationOfSectionsMovesOneSection) {
  const TwoClicks how = GetParam();
  const bool twice = how == TwoClicks::TwoClicksApart;
  open(projectWithPicture());
  tavri::test::ScriptedPrompts prompts;
  bool filled = false;
  prompts.answerDialog<RegistrationWizard>([&](RegistrationWizard& wizard) {
    ASSERT_EQ(wizard.currentId(), 0);
    // Every section ticked in its check box: they are stacked in that order.
    auto* sections = wizard.currentPage()->findChild<QTreeView*>("itemsListView");
    ASSERT_NE(sections, nullptr);
    ASSERT_EQ(sections->model()->rowCount(), 3);
    for (int row = 0; row < 3; ++row) ASSERT_NO_FATAL_FAILURE(tavriLabWizardTick(*sections, sections->model()->index(row, 0)));
    tavriLabWizardClickTwice(wizard.button(QWizard::NextButton), how);
    ASSERT_EQ(wizard.currentId(), twice ? 2 : 1);
    tavriLabWizardClickTwice(wizard.button(QWizard::BackButton), how);
    ASSERT_EQ(wizard.currentId(), 0);
    tavriLabWizardClick(*wizard.button(QWizard::CancelButton));
    filled = true;
  });
  chooseFromFile(nullptr, actionWithText("Create 3D Object"));
  EXPECT_TRUE(filled) << "the wizard came up and the road went to its end";
  EXPECT_EQ(prompts.boxes().size(), 0u);
}

// The object page's Next copies; Finish takes its place on the last page, which says so.
TEST_P(TavriLabWizardClicks, CopyingFromAnotherProjectShowsItsLastPage) {
  const TwoClicks how = GetParam();
  const QString source = project("source.tvl");
  reopen(source)->addMzRange({{100, 101}}, tavri::ms::ObjectName("Copied"));
  open(project("target.tvl"));
  tavri::test::ScriptedPrompts prompts;
  bool filled = false;
  prompts.answerDialog<StorageImportWizard>([&](StorageImportWizard& wizard) {
    auto next = [&] { return wizard.button(QWizard::NextButton); };
    prompts.answerFile(source);
    tavriLabWizardClick(*wizard.currentPage()->findChild<QPushButton*>("openButton"));
    ASSERT_TRUE(next()->isEnabled());
    tavriLabWizardClick(*next());
    ASSERT_EQ(wizard.currentId(), 1);
    // Back and forth: Back is disabled on the first page, where a second click of it lands.
    tavriLabWizardClickTwice(wizard.button(QWizard::BackButton), how);
    ASSERT_EQ(wizard.currentId(), 0);
    tavriLabWizardClick(*next());
    ASSERT_EQ(wizard.currentId(), 1);
    auto* objects = wizard.currentPage()->findChild<QTreeView*>("objectListView");
    // The objects grouped by kind: the m/z intervals below their group.
    ASSERT_TRUE(objects && objects->model()->rowCount() == 1);
    const QModelIndex group = objects->model()->index(0, 0);
    ASSERT_TRUE(objects->isExpanded(group) && objects->model()->rowCount(group) == 1);
    ASSERT_NO_FATAL_FAILURE(tavriLabWizardTick(*objects, objects->model()->index(0, 0, group)));
    ASSERT_TRUE(next()->isEnabled());
    tavriLabWizardClickTwice(next(), how);
    if (how == TwoClicks::TwoClicksApart) {
      EXPECT_FALSE(wizard.isVisible()) << "the second click finished the wizard";
      filled = true;
      return;
    }
    ASSERT_TRUE(wizard.isVisible()) << "not finished";
    ASSERT_EQ(wizard.currentId(), 2);
    tavriLabWizardClick(*wizard.button(QWizard::FinishButton));
    filled = true;
  });
  chooseFromFile("menuImport", action("actionOther_h5_File"));
  EXPECT_TRUE(filled) << "the wizard came up and the road went to its end";
  EXPECT_EQ(prompts.boxes().size(), 0u);
  EXPECT_EQ(model_.getStorage()->getMzRanges().size(), 1u) << "copied once";
}

INSTANTIATE_TEST_SUITE_P(Wizards, TavriLabWizardClicks,
                         testing::Values(TwoClicks::DoubleClick, TwoClicks::PressReleaseTwiceWithinTheInterval,
                                         TwoClicks::TwoClicksApart),
                         [](const auto& info) { return std::string(tavri::test::twoClicksName(info.param)); });

}  // namespace

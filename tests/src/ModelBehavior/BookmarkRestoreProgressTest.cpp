/*
 * Restores a bookmark of several regions and compares the progress dialogs that appear with those
 * expected for that number of regions. An event filter on the application collects the dialogs'
 * texts as they hide, and the parameterised test keeps the ones about loading regions. The filter
 * is installed after the bookmark is made, so dialogs from the preparation are not recorded.
 */
#include "src/ModelBehavior/BookmarkRestoreProgress.h"

#include <QApplication>
#include <QEvent>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgressReporting/ProgressReportDialog.h"
#include "src/Model/RegionModel.h"
#include "tavri/ms/Bookmark.h"
#include "tests/src/ModelBehavior/ModelBehaviorTesting.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The text of every progress dialog that closes while it exists.
class BookmarkRestoreProgressTestDialogs : public QObject {
public:
  // On the application object the filter sees the events of all objects in the GUI thread, so the
  // dialogs need not be known beforehand.
  BookmarkRestoreProgressTestDialogs() { qApp->installEventFilter(this); }
  ~BookmarkRestoreProgressTestDialogs() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide) {
      // The text is copied at the hide event, while the dialog can still be asked; for other
      // objects the cast gives null.
      if (auto* dialog = qobject_cast<ProgressReportDialog*>(watched)) texts.push_back(dialog->labelText().toStdString());
    }
    // False lets the event go on to its receiver.
    return false;
  }
  std::vector<std::string> texts;
  // The restore's own dialogs; other views show their own progress for any bulk change.
  std::vector<std::string> regionDialogs() const {
    std::vector<std::string> found;
    for (const auto& text : texts) {
      if (text == "Restoring Bookmark: Loading Regions") found.push_back(text);
    }
    return found;
  }
};

struct BookmarkRestoreProgressCase {
  const char* name;
  int regions;
  std::vector<std::string> dialogs;
};

class BookmarkRestoreProgressTest : public tavri::test::ModelBehaviorTesting,
                                    public testing::WithParamInterface<BookmarkRestoreProgressCase> {};

TEST_P(BookmarkRestoreProgressTest, ShowsTheRegionDialogForTheClearingAndForALargeRefill) {
  const auto& c = GetParam();
  openProject();
  auto& regions = model_.getRegions();
  // Drops the models that opening the project left, as the final size has to equal the case's
  // count.
  regions.clear();
  for (int i = 0; i < c.regions; ++i) {
    // The project has four spots, so the index wraps: R5 gets spot 1.
    regions.add()->setRegion(addRegion("R" + std::to_string(i), {static_cast<std::uint64_t>(i % 4)}));
  }
  settle();
  const auto bookmark = model_.createBookmark("B");
  ASSERT_NE(bookmark, nullptr);
  BookmarkRestoreProgressTestDialogs dialogs;
  // Outside a restore a bulk change shows nothing.
  regions.beginBulkChange();
  regions.endBulkChange();
  EXPECT_THAT(dialogs.regionDialogs(), IsEmpty());
  model_.restoreBookmark(bookmark);
  settle();
  ASSERT_EQ(regions.size(), static_cast<std::size_t>(c.regions));
  // Repeats count: eight regions need the same text twice, three need it once.
  EXPECT_EQ(dialogs.regionDialogs(), c.dialogs);
}

INSTANTIATE_TEST_SUITE_P(
    Regions, BookmarkRestoreProgressTest,
    testing::Values(BookmarkRestoreProgressCase{"Three", 3, {"Restoring Bookmark: Loading Regions"}},
                    BookmarkRestoreProgressCase{"Eight", 8,
                                                {"Restoring Bookmark: Loading Regions",
                                                 "Restoring Bookmark: Loading Regions"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The action strip, the completing editor and the aligned check box on real views.
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Common/ActionDelegate.h"
#include "Common/AutoCompleterActionDelegate.h"
#include "Common/AutocompleteDelegate.h"
#include "Common/CheckBoxDelegate.h"

namespace {

// A single colour fills the whole icon, so one pixel read later tells which icon was painted
// there.
QIcon delegatesIcon(Qt::GlobalColor color) {
  QPixmap pixmap(16, 16);
  pixmap.fill(color);
  return QIcon(pixmap);
}

// Three rows, the second disabled; the strip: a plain action, a hidden one, a checkable one.
struct ActionDelegateFixture : testing::Test {
  QStandardItemModel model;
  QListView view;
  // The view is the parent and deletes the delegate; the fixture must not. The actions have no
  // parent and are destroyed as members.
  ActionDelegate* delegate = new ActionDelegate(&view);
  QAction plain{delegatesIcon(Qt::red), "Edit", nullptr};
  QAction hidden{delegatesIcon(Qt::green), "Hidden", nullptr};
  QAction checkable{delegatesIcon(Qt::blue), "Pin", nullptr};

  ActionDelegateFixture() {
    for (const char* text : {"first", "second", "third"}) model.appendRow(new QStandardItem(text));
    // Row 1 is the disabled row that the click tests rely on. Its position also matters after row
    // 0 is removed, when it moves up into that place.
    model.item(1)->setEnabled(false);
    hidden.setVisible(false);
    checkable.setCheckable(true);
    delegate->addAction(&plain);
    delegate->addAction(&hidden);
    delegate->addAction(&checkable);
    view.setModel(&model);
    view.setItemDelegate(delegate);
    view.resize(300, 200);
    view.show();
    QApplication::processEvents();
    view.viewport()->grab();  // the strip's place is known after a paint
  }

  // Centre of slot i in the strip, which takes the last 60 pixels of the viewport in slots of 20.
  // In a viewport 300 wide, slot 0 is at x = 250 and slot 2 at 300 - 60 + 40 + 10 = 290. The
  // hidden action keeps its slot, so the checkable one stays at index 2.
  QPoint slot(int row, int i) const {
    const QRect rect = view.visualRect(model.index(row, 0));
    return QPoint(view.viewport()->width() - 60 + 20 * i + 10, rect.center().y());
  }

  // Paints row 0 through the delegate into a white image, without the view, so that the caller
  // chooses the state and needs no real mouse. The strip then starts at x = 200 - 60 = 140.
  QImage paintRow(QStyle::State state) const {
    QImage image(200, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 20);
    option.state = state;
    option.palette = view.palette();
    delegate->paint(&painter, option, model.index(0, 0));
    return image;
  }
};

TEST_F(ActionDelegateFixture, ClicksTriggerEnabledVisibleActionsOfEnabledRows) {
  QSignalSpy triggered(&plain, &QAction::triggered);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, slot(2, 0));
  EXPECT_EQ(triggered.count(), 1);
  EXPECT_EQ(delegate->clickedIndex(), QPersistentModelIndex(model.index(2, 0)));

  // Row 1 is disabled, so its click must leave the count at 1.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, slot(1, 0));
  EXPECT_EQ(triggered.count(), 1);
  // Slot 1 belongs to the hidden action. The clicked row still being 2 shows that neither this
  // click nor the one on the disabled row was recorded.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, slot(0, 1));
  EXPECT_EQ(delegate->clickedIndex().row(), 2);

  // A checkable action answers a click with toggled and not with triggered, so code that listens
  // to triggered alone does not hear it.
  QSignalSpy toggled(&checkable, &QAction::toggled);
  QSignalSpy checkableTriggered(&checkable, &QAction::triggered);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, slot(0, 2));
  EXPECT_TRUE(checkable.isChecked());
  EXPECT_EQ(toggled.count(), 1);
  EXPECT_EQ(checkableTriggered.count(), 0);

  // Visible but disabled: the slot must ignore the click just like the disabled row did.
  plain.setEnabled(false);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, slot(0, 0));
  EXPECT_EQ(triggered.count(), 1);
}

TEST_F(ActionDelegateFixture, TheClickedRowGoesInvalidWhenItIsRemoved) {
  // A slot removing its row must not leave the second trigger of a double click a stale row.
  int seenValid = 0;
  // A double click presses twice at the same place. The first run removes "first", which
  // invalidates the persistent index, and the guard ends a further run. Without the guard the slot
  // would go on with row -1 of an invalid index.
  QObject::connect(&plain, &QAction::triggered, [this, &seenValid] {
    if (!delegate->clickedIndex().isValid()) return;
    ++seenValid;
    model.removeRow(delegate->clickedIndex().row());
  });
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, slot(0, 0));
  EXPECT_EQ(seenValid, 1);
  // Exactly one row is gone; a removal by the second press as well would leave one.
  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.item(0)->text(), "second");
}

TEST_F(ActionDelegateFixture, IdleRowsShowDotsAndTheRowUnderTheMouseItsIcons) {
  const QImage idle = paintRow(QStyle::State_Enabled);
  const QImage hover = paintRow(QStyle::State_Enabled | QStyle::State_MouseOver);
  const int left = 200 - 60;
  // The samples are the slot centres 150, 170 and 190, in the middle of the 20 pixel high row. The
  // hidden action must leave slot 1 free of its green.
  EXPECT_EQ(hover.pixelColor(left + 10, 10), QColor(Qt::red));
  EXPECT_NE(hover.pixelColor(left + 30, 10), QColor(Qt::green));
  EXPECT_EQ(hover.pixelColor(left + 50, 10), QColor(Qt::blue));
  // Scans the middle line of the whole strip, since a red icon must not appear at any place in it
  // while the row is idle.
  for (int x = left; x < 200; ++x) EXPECT_NE(idle.pixelColor(x, 10), QColor(Qt::red));
}

TEST(ActionDelegate, WithoutActionsPaintsAndClicksLikeTheStandardDelegate) {
  QStandardItemModel model;
  model.appendRow(new QStandardItem("only"));
  QListView plain;
  QListView withDelegate;
  auto* delegate = new ActionDelegate(&withDelegate);
  withDelegate.setItemDelegate(delegate);
  // Both views get the same model, size and state, so the grabbed images can be compared pixel by
  // pixel.
  for (QListView* view : {&plain, &withDelegate}) {
    view->setModel(&model);
    view->resize(200, 60);
    view->show();
  }
  QApplication::processEvents();
  EXPECT_EQ(plain.viewport()->grab().toImage(), withDelegate.viewport()->grab().toImage());
  // The press lies at x = 190, where a strip would be in a rectangle 200 wide. Returning false
  // tells the view that the delegate has not used the event.
  QMouseEvent press(QEvent::MouseButtonPress, QPoint(190, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QStyleOptionViewItem option;
  option.rect = QRect(0, 0, 200, 20);
  EXPECT_FALSE(delegate->editorEvent(&press, &model, option, model.index(0, 0)));
}

TEST(AutocompleteDelegate, CompletesIgnoringCaseAndWritesUnderTheGivenRole) {
  // The two roles differ from each other and from the item's text, so reading or writing under the
  // wrong one shows up below.
  constexpr int completionRole = Qt::UserRole + 2;
  constexpr int editRole = Qt::UserRole + 10;
  QStandardItemModel model;
  auto* item = new QStandardItem("old");
  item->setData(QStringList{"Alpha", "beta"}, completionRole);
  model.appendRow(item);
  model.appendRow(new QStandardItem("no completions"));
  QWidget parent;
  AutocompleteDelegate delegate(completionRole, editRole);

  QWidget* editor = delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 0));
  auto* edit = qobject_cast<QLineEdit*>(editor);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->parent(), &parent);
  // The capital prefix matches "Alpha" only when case is ignored.
  edit->completer()->setCompletionPrefix("AL");
  EXPECT_EQ(edit->completer()->currentCompletion(), "Alpha");
  EXPECT_EQ(edit->completer()->completionMode(), QCompleter::PopupCompletion);

  // Nothing is stored under the edit role yet, so the text "old" comes from the item's own text.
  delegate.setEditorData(edit, model.index(0, 0));
  EXPECT_EQ(edit->text(), "old");
  edit->setText("new");
  // The new text goes to the given role alone; the displayed text must stay "old".
  delegate.setModelData(edit, &model, model.index(0, 0));
  EXPECT_EQ(item->data(editRole).toString(), "new");
  EXPECT_EQ(item->text(), "old");

  QSignalSpy committed(&delegate, &QAbstractItemDelegate::commitData);
  // Keeps the arguments with their types, so that the editor and the hint can be compared
  // directly.
  std::vector<std::pair<QWidget*, QAbstractItemDelegate::EndEditHint>> closed;
  QObject::connect(&delegate, &QAbstractItemDelegate::closeEditor,
                   [&closed](QWidget* closing, QAbstractItemDelegate::EndEditHint hint) {
                     closed.emplace_back(closing, hint);
                   });
  // Emits by hand what Return or a loss of focus would cause. The delegate must answer with one
  // commit and one close for this editor.
  Q_EMIT edit->editingFinished();
  EXPECT_EQ(committed.count(), 1);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].first, edit);
  EXPECT_EQ(closed[0].second, QAbstractItemDelegate::NoHint);

  // Row 1 has no data under the completion role; it must still get a line edit that accepts
  // typing.
  auto* bare = qobject_cast<QLineEdit*>(delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(1, 0)));
  ASSERT_NE(bare, nullptr);
  QTest::keyClicks(bare, "typed");
  EXPECT_EQ(bare->text(), "typed");
}

TEST(AutoCompleterActionDelegate, EditsInTheViewUnderTheEditRole) {
  constexpr int completionRole = Qt::UserRole + 2;
  QStandardItemModel model;
  auto* item = new QStandardItem("region");
  item->setData(QStringList{"Tumour"}, completionRole);
  model.appendRow(item);
  QListView view;
  auto* delegate = new AutoCompleterActionDelegate(completionRole, Qt::EditRole, &view);
  view.setModel(&model);
  view.setItemDelegate(delegate);
  view.show();
  QApplication::processEvents();
  // The view opens the editor itself and places it among its child widgets, where findChild picks
  // it up.
  view.edit(model.index(0, 0));
  auto* edit = view.findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), "region");
  edit->setFocus();
  edit->setText("renamed");
  QTest::keyClick(edit, Qt::Key_Return);
  QApplication::processEvents();  // the view commits after the key has been handled
  // QStandardItem keeps the edit and display roles as one value, so writing under Qt::EditRole
  // renames the visible item.
  EXPECT_EQ(item->text(), "renamed");
}

// One start state with the state expected after a single click or a single press of space. For a
// cell that is not editable both are the same.
struct CheckBoxDelegateCase {
  Qt::CheckState before;
  bool editable;
  Qt::CheckState after;
};

class CheckBoxDelegateToggles : public testing::TestWithParam<CheckBoxDelegateCase> {};

TEST_P(CheckBoxDelegateToggles, ByClickAndBySpace) {
  QStandardItemModel model(1, 2);
  auto* item = new QStandardItem;
  item->setCheckable(true);
  item->setEditable(GetParam().editable);
  item->setCheckState(GetParam().before);
  model.setItem(0, 1, item);
  model.setItem(0, 0, new QStandardItem("no check state"));
  QTableView view;
  auto* delegate = new CheckBoxDelegate(&view);
  delegate->setAlignment(Qt::AlignCenter);
  view.setItemDelegate(delegate);
  view.setModel(&model);
  // The wide column leaves room on both sides of the centred box: 3 pixels right of the centre
  // hits the box, 4 pixels from the left edge misses it.
  view.setColumnWidth(1, 120);
  view.show();
  QApplication::processEvents();

  const QRect cell = view.visualRect(model.index(0, 1));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center() + QPoint(3, 0));
  EXPECT_EQ(item->checkState(), GetParam().after);
  // The cell may be editable, yet a click on the box must not open a text editor.
  EXPECT_EQ(view.findChild<QLineEdit*>(), nullptr);

  // The click has already changed the state, so it is put back before the key is tried. The key
  // acts on the current index, which is therefore set first.
  item->setCheckState(GetParam().before);
  view.setCurrentIndex(model.index(0, 1));
  QTest::keyClick(view.viewport(), Qt::Key_Space);
  EXPECT_EQ(item->checkState(), GetParam().after);

  // Beside the box a click changes nothing.
  item->setCheckState(GetParam().before);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.left() + 4, cell.center().y()));
  EXPECT_EQ(item->checkState(), GetParam().before);
}

// A partly checked box goes to checked, not to unchecked. The last two rows cover cells that are
// not editable, which keep their state from either side.
INSTANTIATE_TEST_SUITE_P(States, CheckBoxDelegateToggles,
                         testing::Values(CheckBoxDelegateCase{Qt::Checked, true, Qt::Unchecked},
                                         CheckBoxDelegateCase{Qt::Unchecked, true, Qt::Checked},
                                         CheckBoxDelegateCase{Qt::PartiallyChecked, true, Qt::Checked},
                                         CheckBoxDelegateCase{Qt::Unchecked, false, Qt::Unchecked},
                                         CheckBoxDelegateCase{Qt::Checked, false, Qt::Checked}));

TEST(CheckBoxDelegate, ACellWithoutCheckStateNeverToggles) {
  QStandardItemModel model;
  auto* item = new QStandardItem("plain");
  // Sets the flags directly because setCheckable() would also store an unchecked state, and this
  // cell must have the flag without a state.
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
  model.appendRow(item);
  CheckBoxDelegate delegate;
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  EXPECT_FALSE(delegate.editorEvent(&space, &model, QStyleOptionViewItem(), model.index(0, 0)));
  // The key must not create a check state where there was none.
  EXPECT_FALSE(model.index(0, 0).data(Qt::CheckStateRole).isValid());
}

}  // namespace

/*
 * Checks the editors for attribute definitions and the list model behind them. The name editor is
 * a line edit whose completer offers the definitions found in the edited cell, and it commits
 * either a whole definition or plain text. The type editor is a combo box whose position is the
 * type number. Both are driven through the delegate calls a view would make: create the editor,
 * fill it, then write it back to the model.
 */
#include "Storage/Attributes/GlobalAttributeCompleter.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "Storage/Attributes/AttributeValueTypeComboBoxDelegate.h"
#include "Storage/Attributes/GlobalAttribute.h"
#include "Storage/Attributes/GlobalAttributeListModel.h"

namespace {

// The fixture passes both roles to the delegate: it reads the offered definitions under the first
// and commits what was entered under the second.
constexpr int kListRole = Qt::UserRole + 2;
constexpr int kCommitRole = Qt::UserRole + 7;

// One cell that offers definitions and keeps what is written into it, with the role.
class GlobalAttributeEditorsModel : public QStandardItemModel {
public:
  GlobalAttributeEditorsModel() : QStandardItemModel(1, 1) {
    QVariantList offered;
    // Two names start with "Gr" and four with "Si", so a short prefix gives a known number of
    // matches in a known order.
    for (const auto& name : {"Grade", "Grain", "Stage", "Size", "Side", "Sigma", "Signal"}) {
      offered << QVariant::fromValue(GlobalAttribute(name, QColor(1, 2, 3, 4), 1));
    }
    setData(index(0, 0), offered, kListRole);
    setData(index(0, 0), "Grade", Qt::EditRole);
  }
  // Also records the two writes made in the constructor above, which is why the fixture clears the
  // list before a test runs.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    written.emplace_back(value, role);
    return QStandardItemModel::setData(index, value, role);
  }
  std::vector<std::pair<QVariant, int>> written;
};

class GlobalAttributeCompleterTest : public testing::Test {
protected:
  GlobalAttributeCompleterTest() {
    // The editor is a child of parent_, which deletes it, so the fixture keeps a plain pointer.
    // The cast gives null if the delegate makes some other widget.
    edit_ = qobject_cast<QLineEdit*>(delegate_.createEditor(&parent_, QStyleOptionViewItem(), model_.index(0, 0)));
    model_.written.clear();
  }
  // Types the text as the user does and lets the completer find its matches.
  QCompleter& typeIn(const QString& text) {
    edit_->setText(text);
    QCompleter& completer = *edit_->completer();
    // setText() doesn't start the completer as typing does, so the prefix is passed on by hand.
    completer.setCompletionPrefix(text);
    return completer;
  }

  QWidget parent_;
  GlobalAttributeEditorsModel model_;
  GlobalAttributeCompleter delegate_{kListRole, kCommitRole, nullptr};
  QLineEdit* edit_ = nullptr;
};

TEST_F(GlobalAttributeCompleterTest, ListsTheDefinitionsInAnyLetterCaseAtMostFiveAtATime) {
  ASSERT_TRUE(edit_);
  delegate_.setEditorData(edit_, model_.index(0, 0));
  EXPECT_EQ(edit_->text(), "Grade");
  QCompleter& completer = typeIn("GR");
  // "GR" finds Grade and Grain. Row 1 is therefore Grain, and its second column spells out type 1
  // as "Number".
  EXPECT_EQ(completer.completionCount(), 2);
  EXPECT_EQ(completer.maxVisibleItems(), 5);
  EXPECT_EQ(completer.completionModel()->columnCount(), 2);
  EXPECT_EQ(completer.completionModel()->index(1, 1).data().toString(), "Number");
}

TEST_F(GlobalAttributeCompleterTest, APickedDefinitionIsCommittedWholeOtherTextAsText) {
  QCompleter& completer = typeIn("si");
  // "si" matches Size, Side, Sigma and Signal in that order, so row 1 is Side.
  ASSERT_TRUE(completer.setCurrentRow(1));
  edit_->setText(completer.currentCompletion());
  delegate_.setModelData(edit_, &model_, model_.index(0, 0));
  ASSERT_EQ(model_.written.size(), 1u);
  // The commit goes out under its own role, with name, colour and type together, so that the model
  // can apply the whole definition.
  EXPECT_EQ(model_.written[0].second, kCommitRole);
  const auto picked = model_.written[0].first.value<GlobalAttribute>();
  EXPECT_EQ(picked.name, "Side");
  EXPECT_EQ(picked.color, QColor(1, 2, 3, 4));
  EXPECT_EQ(picked.type, 1);
  // The same name in another letter case is text.
  edit_->setText("side");
  delegate_.setModelData(edit_, &model_, model_.index(0, 0));
  ASSERT_EQ(model_.written.size(), 2u);
  EXPECT_EQ(model_.written[1].first.userType(), QMetaType::QString);
  EXPECT_EQ(model_.written[1].first.toString(), "side");
}

TEST_F(GlobalAttributeCompleterTest, FinishingTheEditCommitsAndClosesIt) {
  std::vector<QWidget*> committed;
  std::vector<QWidget*> closed;
  QObject::connect(&delegate_, &QAbstractItemDelegate::commitData, [&](QWidget* editor) { committed.push_back(editor); });
  QObject::connect(&delegate_, &QAbstractItemDelegate::closeEditor,
                   [&](QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
                     closed.push_back(editor);
                     EXPECT_EQ(hint, QAbstractItemDelegate::NoHint);
                   });
  // Emitted directly, in place of the user pressing Enter or leaving the field. The delegate has
  // to answer with one commit and one close for this editor, and NoHint keeps the view from
  // opening another cell.
  Q_EMIT edit_->editingFinished();
  EXPECT_EQ(committed, std::vector<QWidget*>{edit_});
  EXPECT_EQ(closed, std::vector<QWidget*>{edit_});
}

TEST(AttributeValueTypeComboBoxDelegateTest, OffersTheFourTypesAndWritesTheChosenNumber) {
  GlobalAttributeListModel model({GlobalAttribute("Grade", Qt::red, 3)}, nullptr);
  QWidget parent;
  AttributeValueTypeComboBoxDelegate delegate(nullptr);
  // The editor is declared after its parent and so is deleted first; Qt then takes it off the
  // parent's list, and it is not deleted twice.
  std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 1)));
  auto* box = qobject_cast<QComboBox*>(editor.get());
  ASSERT_TRUE(box);
  QStringList texts;
  for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
  EXPECT_EQ(texts, QStringList({"Text", "Number", "true / false", "Date"}));
  EXPECT_TRUE(box->isEnabled());
  delegate.setEditorData(box, model.index(0, 1));
  // The cell holds type 3, and the entry at position 3 is "Date". Choosing position 2 below writes
  // type 2 in the same way.
  EXPECT_EQ(box->currentText(), "Date");
  box->setCurrentIndex(2);
  delegate.setModelData(box, &model, model.index(0, 1));
  EXPECT_EQ(model.getAttributes()[0].type, 2);
}

TEST(AttributeValueTypeComboBoxDelegateTest, TheBoxOfAFixedTypeIsDisabled) {
  QStandardItemModel model(1, 1);
  model.setItem(0, 0, new QStandardItem("Text"));
  model.item(0, 0)->setEditable(false);
  QWidget parent;
  AttributeValueTypeComboBoxDelegate delegate(nullptr);
  std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 0)));
  // A cell that can't be edited still gets its box, but a disabled one that shows the type without
  // letting it be changed.
  EXPECT_FALSE(editor->isEnabled());
}

TEST(GlobalAttributeListModelTest, RemovesTheRowsAskedForAndSkipsTheOnesOutside) {
  QList<GlobalAttribute> five;
  for (const auto& name : {"A", "B", "C", "D", "E"}) five << GlobalAttribute(name, Qt::red, 0);
  GlobalAttributeListModel model(five, nullptr);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Takes out B and C, which leaves A, D and E with D in row 1.
  EXPECT_TRUE(model.removeRows(1, 2));
  ASSERT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.index(1, 0).data().toString(), "D");
  // Four rows are asked for from row 2, but only E is there. It goes, the rest is skipped, and the
  // call still succeeds.
  EXPECT_TRUE(model.removeRows(2, 4));
  EXPECT_EQ(model.rowCount(), 2);
  // The list is flat, so a row has no children that could be removed.
  EXPECT_FALSE(model.removeRows(0, 1, model.index(0, 0)));
  // The type column gives no text until it is switched on; type 0 then reads "Text".
  EXPECT_FALSE(model.index(0, 1).data(Qt::DisplayRole).isValid());
  model.setShowTypeText(true);
  EXPECT_EQ(model.index(0, 1).data(Qt::DisplayRole).toString(), "Text");
}

}  // namespace

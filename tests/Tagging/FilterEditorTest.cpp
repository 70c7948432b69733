/*
 * Tests the dialog for a single filter by working its widgets and reading the filter in the
 * dictionary. Edits reach the filter at once, so the tests can check it while the dialog is open;
 * accepting keeps the changes and cancelling has to undo them. setFilter must come first, because
 * it fills the rows that the helpers look up by position. Removing a rule asks a question, whose
 * answer is queued before the click.
 */
#include "Tagging/FilterEditor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "Tagging/RuleEditor.h"
#include "tavri/utils/tagging/Dictionary.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

using tavri::utils::tagging::ALL_RULES;
using tavri::utils::tagging::ANY_RULE;
using tavri::utils::tagging::Dictionary;
using tavri::utils::tagging::DOES_NOT_MATCH;
using tavri::utils::tagging::MATCHES;
using tavri::utils::tagging::RuleFilter;
using testing::ElementsAre;

// Tags A (0), B (1), C (2); filters F (3) and G (4).
struct FilterEditorFixture : testing::Test {
  // The pointers f and g refer to entries owned by this dictionary, so they are valid only while
  // it lives and the filters stay in it. The pointer to F is also kept while G is added.
  std::shared_ptr<Dictionary> dictionary = std::make_shared<Dictionary>();
  RuleFilter* f;
  RuleFilter* g;
  FilterEditor editor{nullptr};

  FilterEditorFixture() {
    for (const char* name : {"A", "B", "C"}) dictionary->addTag(name);
    f = &dictionary->addRuleFilter("F");
    g = &dictionary->addRuleFilter("G");
  }

  QListWidget& rows() { return *editor.findChild<QListWidget*>("ruleListWidget"); }
  // Looks the editor up by its present row, so after a removal the same number gives a different
  // rule's editor.
  RuleEditor& ruleEditor(int row) { return *qobject_cast<RuleEditor*>(rows().itemWidget(rows().item(row))); }
  QComboBox& box(int row, const char* name) { return *ruleEditor(row).findChild<QComboBox*>(name); }
  std::vector<std::int32_t> targets() const {
    std::vector<std::int32_t> ids;
    for (std::size_t k = 0; k < f->getRuleCount(); ++k) ids.push_back(f->getRuleFilter(k).getId());
    return ids;
  }
};

TEST_F(FilterEditorFixture, ANewFilterGetsOneRuleAndCancelPutsEverythingBack) {
  editor.setFilter(dictionary, f);
  ASSERT_EQ(f->getRuleCount(), 1u);
  EXPECT_EQ(f->getRuleType(0), MATCHES);
  EXPECT_EQ(f->getRuleFilter(0).getId(), 0) << "the first tag";
  EXPECT_EQ(rows().item(0)->text(), "Rule 0:");

  // The target box offers the tags, then the other filters, never the edited one.
  QStringList offered;
  for (int k = 0; k < box(0, "filterBox").count(); ++k) offered << box(0, "filterBox").itemText(k);
  EXPECT_EQ(offered, (QStringList{"A", "B", "C", "G"}));

  QTest::keyClicks(editor.findChild<QLineEdit*>("nameLineEdit"), "2");
  editor.findChild<QComboBox*>("ruleComboBox")->setCurrentIndex(2);
  box(0, "typeBox").setCurrentIndex(1);
  // Index 3 is G with id 4, not F with id 3: the edited filter is left out of the box, so
  // positions and ids part from there on.
  box(0, "filterBox").setCurrentIndex(3);
  QTest::mouseClick(editor.findChild<QToolButton*>("addRuleButton"), Qt::LeftButton);
  EXPECT_EQ(f->getName(), "F2");
  EXPECT_EQ(f->getMode(), ANY_RULE);
  EXPECT_EQ(f->getRuleType(0), DOES_NOT_MATCH);
  // The first rule now names G (4); the added one starts on the first tag (0).
  EXPECT_THAT(targets(), ElementsAre(4, 0));
  EXPECT_EQ(rows().count(), 2);

  // Cancelling goes back to the state before setFilter, so the rule that the dialog itself added
  // is gone too and the count is 0, not 1.
  QTest::keyClick(&editor, Qt::Key_Escape);
  EXPECT_EQ(f->getName(), "F");
  EXPECT_EQ(f->getMode(), ALL_RULES);
  EXPECT_EQ(f->getRuleCount(), 0u);
  EXPECT_EQ(f->getId(), 3);
}

TEST_F(FilterEditorFixture, RemovingRulesKeepsEachEditorOnItsRuleAndNeverLeavesNone) {
  for (int target : {0, 1, 2}) f->addRule(MATCHES, dictionary->getFilter(target));
  editor.setFilter(dictionary, f);
  ASSERT_EQ(rows().count(), 3);
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::No);
  QTest::mouseClick(ruleEditor(0).findChild<QToolButton*>("removeButton"), Qt::LeftButton);
  EXPECT_THAT(targets(), ElementsAre(0, 1, 2)) << "No keeps the rule";

  prompts.answer(QMessageBox::Yes);
  QTest::mouseClick(ruleEditor(0).findChild<QToolButton*>("removeButton"), Qt::LeftButton);
  EXPECT_THAT(targets(), ElementsAre(1, 2));
  ASSERT_EQ(rows().count(), 2);
  // The editor of the former third rule now edits position 1.
  box(1, "typeBox").setCurrentIndex(1);
  EXPECT_EQ(f->getRuleType(1), DOES_NOT_MATCH);
  EXPECT_EQ(f->getRuleType(0), MATCHES);
  // Two answers are queued, one for each of the next two clicks. Row 1 is removed before row 0, so
  // neither removal shifts the row that is clicked next.
  prompts.answer(QMessageBox::Yes);
  prompts.answer(QMessageBox::Yes);
  QTest::mouseClick(ruleEditor(1).findChild<QToolButton*>("removeButton"), Qt::LeftButton);
  QTest::mouseClick(ruleEditor(0).findChild<QToolButton*>("removeButton"), Qt::LeftButton);
  EXPECT_THAT(targets(), ElementsAre(0)) << "removing the last rule adds a fresh one";
  EXPECT_EQ(rows().count(), 1);
  // One No and three Yes: the fresh rule is added without a question.
  ASSERT_EQ(prompts.asked().size(), 4u);
  for (const auto& asked : prompts.asked()) EXPECT_EQ(asked.title, "Deleting Rule");
  EXPECT_EQ(prompts.asked()[0].text, "Do you really want to delete the rule ?");
}

TEST_F(FilterEditorFixture, FiltersNamingEachOtherStillAnswer) {
  editor.setFilter(dictionary, f);
  box(0, "filterBox").setCurrentIndex(box(0, "filterBox").findText("G"));
  editor.accept();
  // The second dialog edits G in the same dictionary, which closes the loop: F names G and G names
  // F.
  FilterEditor second(nullptr);
  second.setFilter(dictionary, g);
  auto* targetBox = qobject_cast<RuleEditor*>(second.findChild<QListWidget*>()->itemWidget(
                                                  second.findChild<QListWidget*>()->item(0)))
                        ->findChild<QComboBox*>("filterBox");
  targetBox->setCurrentIndex(targetBox->findText("F"));
  second.accept();
  ASSERT_EQ(f->getRuleFilter(0).getId(), 4);
  ASSERT_EQ(g->getRuleFilter(0).getId(), 3);
  // The loop back to the filter being evaluated counts as the default filter: it never holds.
  EXPECT_FALSE(f->matches({0, 1, 2}));
  // Before this, G's rule matched the default filter, which gave false for G and so for F,
  // whatever the tags. Now G's rule is the negation of false, so G holds, and F with it, even for
  // an object without tags.
  g->setRuleType(0, DOES_NOT_MATCH);
  EXPECT_TRUE(f->matches({}));
}

TEST_F(FilterEditorFixture, ARuleWhoseTargetIsGoneShowsNoTargetUntilOneIsPicked) {
  f->addRule(DOES_NOT_MATCH, dictionary->getFilter(1));
  dictionary->removeFilter(dictionary->getFilter(1));
  editor.setFilter(dictionary, f);
  // Index -1 means nothing is selected. Showing the first tag instead would suggest a target that
  // the rule does not have.
  EXPECT_EQ(box(0, "filterBox").currentIndex(), -1);
  EXPECT_EQ(box(0, "typeBox").currentIndex(), 1);
  EXPECT_EQ(f->getRuleFilter(0).getId(), -1);
  // The missing target counts as the default filter, which never holds, so a DOES_NOT_MATCH rule
  // on it is true for these tags.
  EXPECT_TRUE(f->matches({0, 2}));

  // A dictionary without tags: a new rule names the default filter.
  auto bare = std::make_shared<Dictionary>();
  auto& lone = bare->addRuleFilter("Lone");
  FilterEditor other(nullptr);
  // Lone is the only entry and a filter is not offered as its own target, so nothing is left to
  // pick and the new rule gets id -1.
  other.setFilter(bare, &lone);
  ASSERT_EQ(lone.getRuleCount(), 1u);
  EXPECT_EQ(lone.getRuleFilter(0).getId(), -1);
}

}  // namespace

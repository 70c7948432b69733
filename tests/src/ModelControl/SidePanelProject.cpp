/*
 * Builds the stored project that the side panel tests share and supplies the answers to the
 * dialogs they raise. SetUp creates the storage first, since the model, both segmentations and the
 * regions all hang on it. The tree is not shown until a test calls showTree, which sets the labels
 * before cutting them.
 */
#include "tests/src/ModelControl/SidePanelProject.h"

#include <QApplication>
#include <QMessageBox>
#include <QTreeView>

#include "Storage/SaveDialog/SaveStorageObjectDialog.h"
#include "src/Model/LabelsModel.h"
#include "tavri/ms/ObjectName.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::test {

void SidePanelProject::SetUp() {
  storage_ = buildProject(folder_.file("p.tvl"), {100}, std::vector<std::vector<float>>(100, {1}));
  model_.setStorage(storage_);
  std::vector<std::uint64_t> spots(100);
  for (std::uint64_t s = 0; s < 100; ++s) spots[s] = s;
  // Within each block of 25 the first spot takes the others one by one; then the blocks join.
  math::clustering::MergeList mergeList;
  // Distances rise in the order of appending: j = 1 gives 1.0 to 1.3 over the four blocks, and j =
  // 24 ends at 24.3, well below the 100 of the first block join. These 96 joins and the three
  // below make the 99 that link 100 spots.
  for (std::size_t j = 1; j < 25; ++j) {
    for (std::size_t g = 0; g < 4; ++g) {
      mergeList.emplace_back(25 * g, 25 * g + j, static_cast<float>(j) + 0.1f * static_cast<float>(g));
    }
  }
  mergeList.emplace_back(0, 25, 100.f);
  mergeList.emplace_back(50, 75, 101.f);
  mergeList.emplace_back(0, 50, 102.f);
  tree_ = storage_->addInteractiveLabels(ms::ObjectName("Tree"), mergeList, spots);

  std::vector<std::uint64_t> classes(100);
  for (std::uint64_t s = 0; s < 100; ++s) classes[s] = s / 25;
  static_ = addStaticLabels("Static", classes, {{0, 1, 1.5f}, {2, 3, 2.f}, {0, 2, 3.f}});
  static_->setMetaValue("NameOfClass1", "One");
  static_->setMetaValue("NameOfClass3", "Three");

  const auto root = storage_->getRootRegion();
  // Both ends are included, so A ends and B begins with spot 9.
  const auto range = [](std::uint64_t from, std::uint64_t to) {
    std::vector<std::uint64_t> list;
    for (std::uint64_t s = from; s <= to; ++s) list.push_back(s);
    return list;
  };
  a_ = root->createSubRegion("A", ms::SpotList(range(0, 9)));
  b_ = root->createSubRegion("B", ms::SpotList(range(9, 19)));
  std::vector<std::uint64_t> cSpots = range(20, 29);
  cSpots.push_back(9);
  c_ = root->createSubRegion("C", ms::SpotList(cSpots));
}

void SidePanelProject::showTree() {
  model_.getLabelsModel().setLabels(tree_);
  model_.getLabelsModel().reset(4);
}

std::shared_ptr<ms::Labels> SidePanelProject::addStaticLabels(const std::string& name,
                                                            const std::vector<std::uint64_t>& classes,
                                                            const math::clustering::MergeList& mergeList) {
  std::vector<std::uint64_t> spots(classes.size());
  for (std::uint64_t s = 0; s < spots.size(); ++s) spots[s] = s;
  if (mergeList.empty()) return storage_->addLabels(ms::ObjectName(name), classes, spots);
  return storage_->addMergedLabels(ms::ObjectName(name), classes, spots, mergeList);
}

void answerDialogs(ScriptedPrompts& prompts, std::vector<std::function<void(QDialog*)>> handlers) {
  for (auto& handler : handlers) {
    // Moving the handler into the closure lets the queued answer own it after this vector is gone.
    prompts.answerDialog([handler = std::move(handler)](QDialog& dialog) { handler(&dialog); });
  }
}

std::size_t dialogsAsked(const ScriptedPrompts& prompts) {
  // Three prompts asked, one of them a box, give two dialogs.
  return prompts.asked().size() - prompts.boxes().size();
}

void acceptSaveDialog(QDialog* dialog, const QString& name) {
  auto* save = qobject_cast<SaveStorageObjectDialog*>(dialog);
  ASSERT_NE(save, nullptr) << dialog->metaObject()->className();
  save->setName(name);
  auto* regions = save->findChild<QTreeView*>();
  // A tree in a dialog not yet on screen is invisible but not hidden, so isHidden skips only one
  // that was hidden on purpose.
  if (regions != nullptr && !regions->isHidden()) regions->setCurrentIndex(regions->model()->index(0, 0));
  save->accept();
}

}  // namespace tavri::test

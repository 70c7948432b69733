#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/Model/TavriLabModel.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/InteractiveLabels.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/Region.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace tavri::test {

/// A central model over a project of 100 spots (one bin each) with two segmentations:
/// "Tree", interactive labels cut into 4 classes of 25 spots (paths 0-0, 0-1, 1-0, 1-1, each
/// class a chain joined spot by spot), and "Static", 4 classes of 25 spots with a merge list
/// (0 with 1 at 1.5, 2 with 3 at 2, then both at 3), classes 1 and 3 named "One" and "Three".
/// Regions A {0..9}, B {9..19} and C {9, 20..29} below the root share spot 9.
class SidePanelProject : public testing::Test {
protected:
  void SetUp() override;

  /// The labels model shows "Tree" cut into its 4 classes.
  void showTree();
  std::shared_ptr<ms::Labels> addStaticLabels(const std::string& name, const std::vector<std::uint64_t>& classes,
                                              const math::clustering::MergeList& mergeList);

  TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  std::shared_ptr<ms::IStorage> storage_;
  std::shared_ptr<ms::InteractiveLabels> tree_;
  std::shared_ptr<ms::Labels> static_;
  ms::RegionPtr a_;
  ms::RegionPtr b_;
  ms::RegionPtr c_;
};

/// Queues one answer a dialog for each handler, in order; each is handed its dialog.
void answerDialogs(ScriptedPrompts& prompts, std::vector<std::function<void(QDialog*)>> handlers);
/// How many dialogs (not boxes) were asked so far.
std::size_t dialogsAsked(const ScriptedPrompts& prompts);

/// Names a new object in the project's save dialog and, for regions, picks the root region
/// as parent, then accepts.
void acceptSaveDialog(QDialog* dialog, const QString& name);

}  // namespace tavri::test

/*
 * Checks which of six shown models TavriLabModel refreshes for a storage notification, and how its
 * own signals are ordered around that refresh. The fixture opens a small project, shows one object
 * per model and connects the recorders. Several tests then rename those objects on a worker and
 * call a notification method directly; no events are processed in between, so a name found in
 * refreshed_ was put there by the call under test. The others follow the log order and the
 * delivery of a link made on a worker.
 */
#include "src/Model/TavriLabModel.h"

#include <QApplication>
#include <QLabel>
#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <tuple>

#include "ProgressReporting/ProgressReportDialog.h"
#include "src/Model/ComponentAnalysisModel.h"
#include "src/Model/LabelsModel.h"
#include "src/Model/MzRangeModel.h"
#include "src/Model/OpticalImageModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TemporaryRegionModel.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PCA.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/SpotList.h"
#include "tests/src/Model/PngImageRecord.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"


namespace {

// Fills row by row with consecutive values from 1, so no two entries are equal: with 3 columns,
// row 1, column 2 holds 1 + 1 * 3 + 2 = 6.
tavri::ms::StorageMatrix dispatchTestMatrix(std::size_t rows, std::size_t columns) {
  tavri::ms::StorageMatrix matrix(rows, columns);
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t column = 0; column < columns; ++column) matrix(row, column) = 1.0 + row * columns + column;
  }
  return matrix;
}

// A project whose m/z range, spectra group, labels and PCA are shown. Every shown object is
// renamed on a worker thread, so the change waits in the queue: a refresh of a model is then
// seen as its nameChanged.
class TavriLabModelDispatchTest : public testing::Test {
protected:
  // Objects are shown first and the recorders connected last, so the signals caused by showing
  // them do not land in refreshed_. The order of the pushes into objects_ matters too: tests reach
  // the labels as objects_[2], behind the m/z range and the spectra group.
  void SetUp() override {
    model_.setStorage(tavri::test::buildProject(folder_.file("p.tvl"), {100, 101, 102, 103},
                                                std::vector<std::vector<float>>(8, {1, 2, 3, 4})));
    storage_ = model_.getStorage();
    auto positions = storage_->addSamplePositions(tavri::ms::ObjectName("Axis"), {100, 101, 102, 103});
    objects_.push_back(storage_->addMzRange({{100, 101}}, tavri::ms::ObjectName("Picked")));
    model_.getMzRangeModel().setMzRange(std::static_pointer_cast<tavri::ms::MzRange>(objects_.back()));
    objects_.push_back(storage_->getSpectraGroups());
    model_.getSpectraGroupModel().setSpectraGroup(storage_->getSpectraGroups());
    objects_.push_back(storage_->addLabels(tavri::ms::ObjectName("Seg"), {0, 1, 0, 1, 0, 1, 0, 1},
                                           {0, 1, 2, 3, 4, 5, 6, 7}));
    model_.getLabelsModel().setLabels(std::static_pointer_cast<tavri::ms::Labels>(objects_.back()));
    // The sizes have to fit together: the first matrix has 4 rows for the 4 axis positions, and
    // its 3 columns agree with the lengths of {3, 2, 1} and {0, 1, 2}.
    objects_.push_back(storage_->addPca(*positions, tavri::ms::ObjectName("PCA"), dispatchTestMatrix(4, 3),
                                        dispatchTestMatrix(3, 3), {}, {3, 2, 1}, {}, {}, {}, {0, 1, 2}, nullptr, 0,
                                        0));
    model_.getComponentAnalysisModel().setComponentAnalysis(
        std::static_pointer_cast<tavri::ms::ComponentAnalysis>(objects_.back()));
    objects_.push_back(storage_->addOpticalImage(tavri::ms::ObjectName("Section"), tavri::test::pngImageRecord(8, 6),
                                                 tavri::ms::TransformMatrix(), tavri::ms::TransformMatrix(), {}));
    model_.getOpticalImageModel().setOpticalImage(std::static_pointer_cast<tavri::ms::OpticalImage>(objects_.back()));
    objects_.push_back(storage_->getRootRegion()->createSubRegion("Cortex", tavri::ms::SpotList({2, 3})));
    // The selected regions are a list, so an entry is added first; it is the model that shows the
    // region and that the recorder connects to.
    auto* selected = model_.getSelectedRegions().add();
    selected->setRegion(std::static_pointer_cast<tavri::ms::AbstractRegion>(objects_.back()));
    record(*selected, &TemporaryRegionModel::nameChanged, "SelectedRegions");
    record(model_.getMzRangeModel(), &MzRangeModel::nameChanged, "MzRange");
    record(model_.getSpectraGroupModel(), &SpectraGroupModel::nameChanged, "SpectraGroup");
    record(model_.getLabelsModel(), &LabelsModel::nameChanged, "Labels");
    record(model_.getComponentAnalysisModel(), &ComponentAnalysisModel::nameChanged, "ComponentAnalysis");
    record(model_.getOpticalImageModel(), &OpticalImageModel::nameChanged, "OpticalImage");
  }

  template <typename Model, typename Signal>
  void record(Model& model, Signal signal, const std::string& name) {
    // The name is captured by value because the lambda outlives this call, while the reference is
    // bound to a temporary built from the caller's literal. Repeated refreshes of one model count
    // once in the set.
    QObject::connect(&model, signal, [this, name] { refreshed_.insert(name); });
  }

  // Renaming off the GUI thread leaves the notifications queued instead of handled at once, and
  // the join makes sure the names have changed before the caller goes on. A caller that processed
  // events before its own notification could no longer tell what caused a refresh.
  void renameShownObjectsOnAWorker() {
    std::thread worker([this] {
      for (const auto& object : objects_) object->setName(object->getName().toString() + " renamed");
    });
    worker.join();
  }

  // Declared before the model and the storage handles, and so destroyed after them: the project
  // file lies in this folder.
  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  std::shared_ptr<tavri::ms::IStorage> storage_;
  // The shown objects in the order of SetUp, held by their common base type so that one loop can
  // rename them.
  std::vector<std::shared_ptr<tavri::ms::StorageObject>> objects_;
  std::set<std::string> refreshed_;
};

// One row of the dispatch table: the type name sent with a change and the complete set of recorder
// names expected for it.
struct DispatchCase {
  std::string type;
  std::set<std::string> refreshed;
};

class TavriLabModelDispatchTableTest : public TavriLabModelDispatchTest,
                                       public testing::WithParamInterface<DispatchCase> {};

TEST_P(TavriLabModelDispatchTableTest, AChangeRefreshesTheModelsOfItsKind) {
  renameShownObjectsOnAWorker();
  // The id is made up, so the outcome rests on the type alone. Comparing whole sets also catches a
  // model that is refreshed without need, not just one left out.
  model_.notifyStorageUpdated("some-id", GetParam().type);
  EXPECT_EQ(refreshed_, GetParam().refreshed);
}

// The m/z range and the spectra group are expected in each row. Some types share a model:
// InteractiveLabels goes with Labels, SVM with PCA, AttributeValueRegion with Region. The last row
// expects all six.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TavriLabModelDispatchTableTest,
    testing::Values(DispatchCase{"OpticalImage", {"MzRange", "SpectraGroup", "OpticalImage"}},
                    DispatchCase{"Labels", {"MzRange", "SpectraGroup", "Labels"}},
                    DispatchCase{"InteractiveLabels", {"MzRange", "SpectraGroup", "Labels"}},
                    DispatchCase{"PCA", {"MzRange", "SpectraGroup", "ComponentAnalysis"}},
                    DispatchCase{"SVM", {"MzRange", "SpectraGroup", "ComponentAnalysis"}},
                    DispatchCase{"AttributeValueRegion", {"MzRange", "SpectraGroup", "SelectedRegions"}},
                    DispatchCase{"Region", {"MzRange", "SpectraGroup", "SelectedRegions"}},
                    DispatchCase{"", {"MzRange", "SpectraGroup", "Labels", "ComponentAnalysis", "SelectedRegions",
                                      "OpticalImage"}}));

// The renames would make a refresh visible. An addition has to be passed on as a single ADDED
// update without one, even though its type belongs to a model that is shown.
TEST_F(TavriLabModelDispatchTest, AnAddedObjectRefreshesNothing) {
  renameShownObjectsOnAWorker();
  std::vector<int> updates;
  QObject::connect(&model_, &TavriLabModel::storageUpdated,
                   [&](std::string, std::string, TavriLabModel::StorageUpdateType update) { updates.push_back(update); });
  model_.onStorageObjectAdded(objects_[2]->getId(), "Labels");
  EXPECT_TRUE(refreshed_.empty());
  EXPECT_THAT(updates, testing::ElementsAre(TavriLabModel::ADDED));
}

TEST_F(TavriLabModelDispatchTest, ARemovedObjectIsLoggedBeforeItsRefreshAChangedOneAfter) {
  const std::string id = objects_[2]->getId();
  tavri::test::LogCapture log;
  // The labels stay in the project, as just the handler for a removal is called. Its message is
  // expected without the name all the same, while the one for the change carries (Seg).
  model_.onStorageObjectRemoved(id, "Labels");
  model_.onStorageObjectChanged(id, "Labels");
  EXPECT_THAT(log.messages("TavriLabModel"),
              testing::IsSupersetOf(std::vector<std::string>{"emit storageUpdated object: " + id + " type: Labels action: REMOVED",
                                     "Updating to storage updated", "Updating to storage updated",
                                     "emit storageUpdated object: " + id + " (Seg) type: Labels action: CHANGED"}));
  // The superset check above ignores order, so the sequence is rebuilt from the two kinds of
  // message. Their first eight characters, "emit sto" and "Updating", are enough to tell them
  // apart.
  std::vector<std::string> order;
  for (const std::string& message : log.messages("TavriLabModel")) {
    if (message.rfind("Updating", 0) == 0 || message.rfind("emit storageUpdated object", 0) == 0) {
      order.push_back(message.substr(0, 8));
    }
  }
  // The first pair belongs to the removal: signal, then refresh. The second belongs to the change:
  // refresh, then signal, so listeners to a change find the models already refreshed.
  EXPECT_THAT(order, testing::ElementsAre("emit sto", "Updating", "Updating", "emit sto"));
}

TEST_F(TavriLabModelDispatchTest, AGlobalChangeShowsLoadingAndRefreshesEveryModel) {
  renameShownObjectsOnAWorker();
  QStringList shownTexts;
  std::vector<std::pair<std::string, std::string>> globals;
  // The dialog is inspected from inside the signal, because it need not be visible any more once
  // onStorageGlobalChange has returned.
  QObject::connect(&model_, &TavriLabModel::storageUpdated,
                   [&](std::string id, std::string type, TavriLabModel::StorageUpdateType update) {
                     // Should the queued renames be delivered while the call runs, their updates
                     // must not add entries to globals.
                     if (update != TavriLabModel::GLOBAL) return;
                     globals.emplace_back(id, type);
                     for (QWidget* widget : QApplication::topLevelWidgets()) {
                       if (!qobject_cast<ProgressReportDialog*>(widget) || !widget->isVisible()) continue;
                       for (QLabel* label : widget->findChildren<QLabel*>()) shownTexts << label->text();
                     }
                   });
  model_.onStorageGlobalChange();
  EXPECT_THAT(globals, testing::ElementsAre(std::make_pair(std::string(), std::string())));
  EXPECT_TRUE(shownTexts.contains("Loading...")) << shownTexts.join("|").toStdString();
  EXPECT_EQ(refreshed_,
            (std::set<std::string>{"MzRange", "SpectraGroup", "Labels", "ComponentAnalysis", "SelectedRegions",
                                   "OpticalImage"}));
}

TEST_F(TavriLabModelDispatchTest, ALinkOnAWorkerArrivesAsStorageLinkedAfterTheCall) {
  auto attribute = storage_->addAttributeRegion(tavri::ms::ObjectName("Tissue"), 0);
  auto value = storage_->addAttributeValueRegion(*attribute, tavri::ms::ObjectName("Tumour"));
  auto region = storage_->getRootRegion()->createSubRegion("Kidney", tavri::ms::SpotList({0, 1}));
  // Empties the queue before the recorders are connected, so that creating the three regions
  // cannot be counted as a link or an update.
  QCoreApplication::processEvents();
  std::vector<std::tuple<std::string, std::string, int>> links;
  QObject::connect(&model_, &TavriLabModel::storageLinked,
                   [&](std::string id, std::string, std::string, std::string parentType,
                       TavriLabModel::StorageLinkType type) { links.emplace_back(id, parentType, type); });
  int updated = 0;
  QObject::connect(&model_, &TavriLabModel::storageUpdated, [&updated] { ++updated; });
  std::thread worker([&] { storage_->addValueRegion(*value, *region); });
  worker.join();
  // The worker has finished, yet nothing has arrived: the link waits as an event for this thread
  // until processEvents runs.
  EXPECT_TRUE(links.empty());
  QCoreApplication::processEvents();
  // The id is that of the linked region, while the type is that of its parent, the value region.
  EXPECT_THAT(links, testing::ElementsAre(std::make_tuple(region->getId(), std::string("AttributeValueRegion"),
                                                          static_cast<int>(TavriLabModel::LINKED))));
  // A link is announced by storageLinked alone; listeners to storageUpdated do not hear of it.
  EXPECT_EQ(updated, 0);
}

}  // namespace

#pragma once

#include <QString>

#include <future>

#include <memory>
#include <string>
#include <vector>

#include "tests/src/Modules/ModuleTestProject.h"
#include "tests/support/gui/ScriptedPrompts.h"

class ClassCreationTabWidget;
class ModuleTask;
class QDialog;

namespace tavri::ms {
class ComponentAnalysis;
class MzRange;
class Normalization;
class Region;
}  // namespace tavri::ms

namespace tavri::test {

/// The module project with the quarters as regions of their own, for the analyses that
/// compare classes: "L1" (upper left), "L2" (lower left), "R1" (upper right), "R2" (lower
/// right), each 25 spots, and "S", the upper row (5 spots of L1 and 5 of R1). The left spectra
/// peak at m/z 150, the right ones at m/z 250; both have the small peak at m/z 200. The
/// attribute "Side" holds "Left" (L1, L2) and "Right" (R1, R2). The m/z range "Three" holds the
/// intervals of the three peaks only (the flat ones of "Six" leave nothing to scale).
class ClassModuleTestProject : public ModuleTestProject {
protected:
  void SetUp() override;
  void TearDown() override;

  /// The dialog's class tabs.
  static ClassCreationTabWidget& classTabs(QDialog& dialog, const char* name = nullptr);
  /// Shows the class's tab by a click on its title, then checks each region there.
  static void checkInClass(ClassCreationTabWidget& tabs, int index, const std::vector<QString>& regions);
  /// Clicks the tab's title.
  static void clickTab(ClassCreationTabWidget& tabs, int index);
  /// The tab titles in order.
  static QStringList tabTitles(const ClassCreationTabWidget& tabs);
  /// The dialog's widget of that name.
  template <typename Widget>
  static Widget& child(QDialog& dialog, const char* name) {
    auto* widget = dialog.findChild<Widget*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return *widget;
  }
  /// Clicks the radio button as a user does.
  static void clickRadio(QDialog& dialog, const char* name);
  /// The style sheet of the red frame that marks a missing input.
  static QString redFrame(const char* name);
  /// Presses OK and waits for the one task it schedules; null when it scheduled none.
  std::shared_ptr<ModuleTask> run(QDialog& dialog);

  /// A two-component PCA (or NMF) of the quarters' spectra on the intervals of "Three", made by
  /// the component-analysis pipeline and stored under the name; smoothed at medium strength.
  std::shared_ptr<ms::ComponentAnalysis> storeComponentAnalysis(const std::string& name, bool nmf, bool smoothed);
  /// An LDA (or SVM) model trained on L1 (class 0) against R1 (class 1) on the intervals of
  /// "Three" by the training pipeline, stored as "<name>-Model" with the record given.
  std::shared_ptr<ms::StorageObject> storeModel(const std::string& name, bool svm, const ms::MetaInformation& record,
                                                const std::shared_ptr<ms::Normalization>& normalization = nullptr);
  /// The record a trained model gets from the training dialog: classes "Left" (#aa0000) and
  /// "Right" (#0000aa), the interval processing mode "Maximum".
  static ms::MetaInformation trainingRecord();
  /// Keeps the worker busy until openGate, so that what is scheduled now waits in the queue.
  void closeGate();
  void openGate();
  /// Presses OK; the one task it scheduled (not waited for), null for none.
  std::shared_ptr<ModuleTask> schedule(QDialog& dialog);
  /// Ticks "Keep this window open", so that OK can be pressed again.
  static void keepOpen(QDialog& dialog);

  /// OK raises the error box with this text; the dialog stays open and no task is scheduled.
  void expectRefusal(QDialog& dialog, const QString& error);

  /// Once every task let go of the project, closes it and opens its file again.
  void reopenAfterTasks();

  TaskRecorder tasks_;
  ScriptedPrompts prompts_;

  std::shared_ptr<ms::Region> l1_;
  std::shared_ptr<ms::Region> l2_;
  std::shared_ptr<ms::Region> r1_;
  std::shared_ptr<ms::Region> r2_;
  std::shared_ptr<ms::Region> s_;
  std::shared_ptr<ms::MzRange> three_;

private:
  std::promise<void> release_;
  std::shared_future<void> released_{release_.get_future()};
  std::shared_ptr<Task> gate_;
  bool gateOpened_ = true;
};

}  // namespace tavri::test

#pragma once

#include <QDialog>
#include <QObject>
#include <QSignalSpy>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "src/Model/TavriLabModel.h"
#include "Common/tasks/Task.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Quantity.h"
#include "tests/support/TempDir.h"

// Failures show texts and widths as such.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
namespace tavri::ms {
inline void PrintTo(const Quantity& width, std::ostream* out) {
  *out << width.getValue() << " (unit " << static_cast<int>(width.getUnit()) << ")";
}
}  // namespace tavri::ms

class QAbstractButton;
class QComboBox;
class RegionTreeWidget;
class StorageObjectComboBox;

namespace tavri::ms {
class AttributeRegion;
class AttributeValueRegion;
class MzRange;
class Normalization;
class PeakList;
class Region;
class ThresholdMzRange;
}  // namespace tavri::ms

namespace tavri::test {

/// The task processor's scheduled and finished tasks, seen on the GUI thread (queued there from
/// the worker), so that a test waits for them with QSignalSpy::wait.
class TaskRecorder : public QObject {
  Q_OBJECT

public:
  TaskRecorder();

  /// The module tasks scheduled since the recorder was made, oldest first (the models' own
  /// background tasks are left out).
  std::vector<std::shared_ptr<Task>> scheduled() const;
  /// Waits until the task has started, then lets the GUI thread take what the start posted.
  void waitStarted(const std::shared_ptr<Task>& task);
  /// Waits until the task has finished, then lets the GUI thread take what the end posted; a
  /// hang becomes a failure.
  void waitFinished(const std::shared_ptr<Task>& task);
  bool hasStarted(const std::shared_ptr<Task>& task) const;
  bool hasFinished(const std::shared_ptr<Task>& task) const;
  /// Forgets the tasks seen so far (so that their projects can go).
  void clear();

Q_SIGNALS:
  void started(std::shared_ptr<Task> task);
  void finished(std::shared_ptr<Task> task);

private:
  void wait(QSignalSpy& spy, const std::shared_ptr<Task>& task);

  QSignalSpy scheduled_;
  QSignalSpy started_;
  QSignalSpy finished_;
};

/// The project every module test starts from, written by the project builder and shown by a
/// central model with its spectra group shown: 10 × 10 spots on 400 bins (m/z 100 + 0.5 b); the
/// left half (x < 5) holds a peak at m/z 150 and the right half one at m/z 250, both with a
/// small one at m/z 200, their heights varying from spot to spot.
/// Regions "A" (the left half), "B" (the upper right quarter), "C" inside A (the upper left
/// quarter) and the empty "E"; the attribute "Tissue" with the values "Tumour" (A) and
/// "Healthy" (B); the m/z ranges "Six" (6 intervals), "Threshold" (a threshold range over the
/// mass axis keeping the bins of the three peaks), "Empty" and the peak list "Peaks" (120
/// intervals); the normalisations "TIC" (each spot's sum) and "RMS".
class ModuleTestProject : public testing::Test {
protected:
  static constexpr std::uint64_t kSide = 10;
  static constexpr std::uint64_t kBins = 400;

  void SetUp() override;
  /// Lets every task of the test end before the project goes.
  void TearDown() override;
  /// Returns once every task scheduled so far has run.
  static void waitUntilIdle();

  /// The dialog shown as its Tools entry shows it, at its default size.
  static void show(QDialog& dialog);
  /// The visible OK button of the dialog's button box.
  static QAbstractButton* okButton(QDialog& dialog);
  /// Presses OK as a user does.
  static void pressOk(QDialog& dialog);
  /// Types the result name into the dialog's "Save As" box.
  static void typeResultName(QDialog& dialog, const QString& name);
  /// Clicks the check box of the region's row, scrolled to and its parents opened.
  static void checkRegion(RegionTreeWidget& tree, const QString& name);
  /// Opens the chooser and clicks the row of the object (an empty name: the null entry).
  static void choose(StorageObjectComboBox& box, const QString& name);
  /// Opens the combo box's list and clicks the item with the text.
  static void chooseItem(QComboBox& box, const QString& text);

  /// The project's labels, m/z ranges, normalisations and component analyses of that name.
  std::vector<std::shared_ptr<ms::StorageObject>> objectsNamed(const std::string& name) const;
  /// Closes the project and opens its file again (every task must have let go of it).
  void reopen();

  TempDir folder_;
  std::string fileName_;
  TavriLabModel model_{"Model", nullptr};
  std::shared_ptr<ms::IStorage> storage_;
  std::shared_ptr<ms::Region> a_;
  std::shared_ptr<ms::Region> b_;
  std::shared_ptr<ms::Region> c_;
  std::shared_ptr<ms::Region> e_;
  std::shared_ptr<ms::AttributeRegion> tissue_;
  std::shared_ptr<ms::AttributeValueRegion> tumour_;
  std::shared_ptr<ms::AttributeValueRegion> healthy_;
  std::shared_ptr<ms::MzRange> six_;
  std::shared_ptr<ms::ThresholdMzRange> threshold_;
  std::shared_ptr<ms::MzRange> empty_;
  std::shared_ptr<ms::PeakList> peaks_;
  std::shared_ptr<ms::Normalization> tic_;
  std::shared_ptr<ms::Normalization> rms_;
};

}  // namespace tavri::test

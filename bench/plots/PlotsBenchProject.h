#pragma once

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/Model/ModelList.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/RegionModel.h"
#include "src/Model/TavriLabModel.h"
#include "Common/tasks/TaskProcessor.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Quantity.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::bench {

/// Spot s, image b of a benchmark project: five families of ten images, each family one
/// pattern over the spots plus a little of its own, written as integer arithmetic so that the
/// reference script computes the same numbers (bench/reference/correlation_table.py).
inline float plotsBenchIntensity(std::uint64_t s, std::uint64_t b) {
  const std::uint64_t family = b / 10;
  const double pattern = static_cast<double>((s * (family + 3) * 2654435761u) % 1000);
  const double own = static_cast<double>((s * 40503u + b * 9973u) % 211);
  return static_cast<float>(1 + pattern + own);
}

/// A central model over a project of `spots` spots in rows of 400 and `bins` bins at m/z
/// 100, 101, ...; the interval width 0.1 Da, so that each image is one bin.
class PlotsBenchProject {
public:
  PlotsBenchProject(std::uint64_t spots, std::uint64_t bins) {
    std::vector<std::vector<float>> spectra(spots, std::vector<float>(bins));
    std::vector<tavri::test::SpotPlace> places(spots);
    for (std::uint64_t s = 0; s < spots; ++s) {
      places[s] = {0, s % 400, s / 400};
      for (std::uint64_t b = 0; b < bins; ++b) spectra[s][b] = plotsBenchIntensity(s, b);
    }
    std::vector<double> axis(bins);
    for (std::uint64_t b = 0; b < bins; ++b) axis[b] = 100.0 + static_cast<double>(b);
    model_.setStorage(tavri::test::buildProjectAt(folder_.filePath("plots.tvl").toStdString(), axis, spectra, places,
                                                  {ms::TransformMatrix()}));
    model_.setIntervalWidth(ms::Quantity(0.1, ms::QuantityUnit::DALTON));
    model_.getSpectraGroupModel().setSpectraGroup(model_.getStorage()->getSpectraGroups());
  }
  ~PlotsBenchProject() {
    settle();
    model_.clear();
    model_.setStorage(nullptr);
  }

  /// Images of the first `count` bins, the first of the list among them.
  void showImages(std::uint64_t count) {
    ModelList<MzImageModel>& images = model_.getSpectraGroupModel().getMzImageModels();
    for (std::uint64_t b = 0; b < count; ++b) {
      MzImageModel* image = b == 0 ? images.at(0) : images.add();
      image->setMzRange({MzImageModel::Interval(100.0 + static_cast<double>(b), 100.0 + static_cast<double>(b))});
    }
  }

  /// The region models' mean spectra are computed before anything is measured.
  static void settle() {
    const TaskProcessor& processor = TaskProcessor::instance();
    while (processor.hasCurrentTask() || processor.getQueuedTaskCount() > 0) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QCoreApplication::processEvents();
  }

  TavriLabModel& model() { return model_; }

private:
  QTemporaryDir folder_;
  TavriLabModel model_{"Model", nullptr};
};

}  // namespace tavri::bench

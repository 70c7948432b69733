/*
 * Builds the project that the report table tests share, anew for each test. The constructor writes
 * 48 spectra to a storage in a temporary directory, then adds regions, mean spectra, m/z results,
 * a PCA and labels, and keeps pointers to them for the tests. The order matters: a region must
 * exist before its child or its mean spectra, and TIC before the spectrum that uses it.
 */
#include "tests/ReportTable/ReportTableProject.h"

#include <boost/numeric/interval.hpp>
#include <boost/numeric/ublas/matrix.hpp>
#include <cstdint>

#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/StorageMatrix.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::test {

namespace {

// Both ends are included: 0 and 39 give 40 spots.
std::vector<std::uint64_t> reportTableSpots(std::uint64_t first, std::uint64_t last) {
  std::vector<std::uint64_t> spots;
  for (std::uint64_t spot = first; spot <= last; ++spot) spots.push_back(spot);
  return spots;
}

}  // namespace

const std::vector<double>& ReportTableProject::massAxis() {
  static const std::vector<double> axis{100, 101, 102, 103, 104, 105};
  return axis;
}

ReportTableProject::ReportTableProject() {
  std::vector<std::vector<float>> spectra;
  for (int k = 0; k < 48; ++k) {
    const auto f = static_cast<float>(k);
    spectra.push_back({1 + f, 4 + f, 2 + f, 8 + f, 5 + f, 7 + f});
  }
  // The file lies in dir_, which is declared before storage_ and so is destroyed after this
  // pointer to it.
  storage_ = buildProject(dir_.file("report.tvl"), massAxis(), spectra);
  const auto root = storage_->getRootRegion();
  a_ = storage_->addRegion(*root, ms::ObjectName("A"), reportTableSpots(0, 39));
  a1_ = storage_->addRegion(*a_, ms::ObjectName("A1"), reportTableSpots(0, 9));
  b_ = storage_->addRegion(*root, ms::ObjectName("B"), reportTableSpots(40, 47));
  tic_ = storage_->addNormalization(ms::ObjectName("TIC"), std::vector<double>(48, 2.0), 1.0);
  // Mean 10, 30, 20, 40, 50, 60 for A; B's maximum lies at 105.
  a_->addMeanSpectrum(nullptr, {10, 30, 20, 40, 50, 60}, {4, 9, 16, 25, 36, 49}, {11, 33, 22, 44, 55, 66}, "A mean",
                      a_->getSpots());
  a_->addMeanSpectrum(tic_, {5, 15, 10, 20, 25, 30}, {1, 1, 1, 1, 1, 1}, {6, 16, 11, 21, 26, 31}, "A TIC",
                      a_->getSpots());
  b_->addMeanSpectrum(nullptr, {1, 2, 3, 4, 5, 6}, {1, 4, 9, 16, 25, 36}, {2, 3, 4, 5, 6, 7}, "B mean", b_->getSpots());
  const auto axis = storage_->getSpectraGroups()->getGlobalMassAxis();
  peaks_ = storage_->addThresholdMzRange(*axis, {0.1, 0.5, 0.5, 0.2, 0.9, 0.3}, ms::ObjectName("Peaks"), 0.4);
  roc_ = storage_->addThresholdMzRange(*axis, {0.2, 0.8, 0.5, 0.6, 0.4, 0.9}, ms::ObjectName("ROC"), 0.7);
  roc_->setMetaValue("DataDescription", "AUC");
  correlation_ = storage_->addCorrelationMzRange(*axis, {0.1, 0.9, -0.3, 0.4, 0.2, 0.7}, std::vector<double>(6, 0.01),
                                                 ms::ObjectName("Colocalised"), 0.5, 0.05, 1);
  test_ =
      storage_->addHypothesisTestMzRange(*axis, {0.0001, 0.0005, 0.004, 0.008, 0.5, 0.9}, ms::ObjectName("Test"), 0.05);
  ms::StorageMatrix loadings(6, 3, 0.0);
  for (std::size_t bin = 0; bin < 6; ++bin) {
    for (std::size_t component = 0; component < 3; ++component) {
      // Each loading is distinct within its row and column; the last bin and component give 6 * 3
      // = 18.
      loadings(bin, component) = static_cast<double>((bin + 1) * (component + 1));
    }
  }
  pca_ = storage_->addPca(*axis, ms::ObjectName("PCA"), loadings, ms::StorageMatrix(3, 48, 0.0), {}, {}, {}, {}, {},
                          reportTableSpots(0, 47), nullptr, 0, 0);
  // Spots and values are parallel lists, so they must grow together: 15 entries of class 2, then 4
  // each of classes 0 and 1. Spots 15 to 39 are left out and count as unlabelled.
  std::vector<std::uint64_t> labelled = reportTableSpots(0, 14);
  std::vector<std::uint64_t> values(15, 2);
  for (std::uint64_t spot = 40; spot < 48; ++spot) {
    labelled.push_back(spot);
    values.push_back(spot < 44 ? 0 : 1);
  }
  labels_ = storage_->addLabels(ms::ObjectName("Segmentation"), values, labelled);
  labels_->setMetaValue("NameOfClass2", "Tumour");
}

ReportTableProject::~ReportTableProject() = default;

}  // namespace tavri::test

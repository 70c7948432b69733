/*
 * Stores component analyses whose scores follow from a spot's place in the square grid, so that a
 * test can work out by hand where a point must lie. The score and loading matrices come from pure
 * functions of their indices, which keeps analyses of any number of components consistent with
 * each other. SetUp stores the m/z axis first, since every analysis is added with it, and tests
 * may add and show more analyses afterwards.
 */
#include "tests/src/ViewManager/Views/ScoresLoadingsPlot/ScoresTestProject.h"

#include "src/Model/ComponentAnalysisModel.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/NMF.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PCA.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpotList.h"

namespace tavri::test {

namespace {

// Components are the rows here and spots the columns; the loadings are laid out the other way,
// with components as columns.
ms::StorageMatrix scoresTestScores(int components) {
  ms::StorageMatrix scores(static_cast<std::size_t>(components), PlotTestProject::kSide * PlotTestProject::kSide);
  for (int c = 0; c < components; ++c) {
    for (std::uint64_t k = 0; k < scores.size2(); ++k) scores(static_cast<std::size_t>(c), k) = scoresTestScore(c, k);
  }
  return scores;
}

// The six rows pair by index with kLoadingMz, so both must change together. From the third
// component on, a loading is just its row number, 0 to 5.
ms::StorageMatrix scoresTestLoadings(int components) {
  const double first[] = {1, 1.1, 5, -5, 5, -5};
  const double second[] = {1, 1.1, 5, 5, -5, -5};
  ms::StorageMatrix loadings(6, static_cast<std::size_t>(components));
  for (std::size_t row = 0; row < 6; ++row) {
    for (int c = 0; c < components; ++c) {
      loadings(row, static_cast<std::size_t>(c)) = c == 0 ? first[row] : c == 1 ? second[row] : static_cast<double>(row);
    }
  }
  return loadings;
}

// Ascending order ties column k of the scores to spot k.
std::vector<std::uint64_t> scoresTestAllSpots() {
  std::vector<std::uint64_t> spots;
  for (std::uint64_t k = 0; k < PlotTestProject::kSide * PlotTestProject::kSide; ++k) spots.push_back(k);
  return spots;
}

}  // namespace

const std::vector<double> ScoresTestProject::kLoadingMz = {100, 100.4, 200, 300, 400, 500};

// With a side of 10, spot 37 has x = 7 and y = 3, hence scores 7, 3 and −7. Every component after
// the second gives −x, so any count works.
double scoresTestScore(int component, std::uint64_t k) {
  const auto x = static_cast<double>(k % PlotTestProject::kSide);
  const auto y = static_cast<double>(k / PlotTestProject::kSide);
  return component == 0 ? x : component == 1 ? y : -x;
}

void ScoresTestProject::SetUp() {
  PlotTestProject::SetUp();
  auto storage = model_.getStorage();
  axis_ = storage->addSamplePositions(ms::ObjectName("Loadings axis"), kLoadingMz);
  const auto spots = scoresTestAllSpots();
  pca_ = addPca("PCA", 3, {3, 2, 1});
  pca2_ = addPca("PCA of two", 2, {3, 1});
  one_ = addPca("PCA of one", 1, {1});
  nmf_ = storage->addNmf(*axis_, ms::ObjectName("NMF"), scoresTestLoadings(2), scoresTestScores(2), {}, {}, {}, spots,
                         nullptr, 0, 0);
  // The last spot, at x = 9, y = 9, has the highest score on both of the first two components.
  e_ = storage->getRootRegion()->createSubRegion("E", ms::SpotList(std::vector<std::uint64_t>{99}));
  e_->setColor("#ff00ff");
  settle();
}

std::shared_ptr<ms::PCA> ScoresTestProject::addPca(const char* name, int components,
                                                  const std::vector<double>& latent) {
  return model_.getStorage()->addPca(*axis_, ms::ObjectName(name), scoresTestLoadings(components),
                                     scoresTestScores(components), {}, latent, {}, {}, {}, scoresTestAllSpots(),
                                     nullptr, 0, 0);
}

void ScoresTestProject::showAnalysis(const std::shared_ptr<ms::ComponentAnalysis>& analysis) {
  model_.getComponentAnalysisModel().setComponentAnalysis(analysis);
  settle();
}

}  // namespace tavri::test

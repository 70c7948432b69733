#pragma once

#include <memory>
#include <vector>

#include "tavri/ms/NMF.h"
#include "tavri/ms/PCA.h"
#include "tests/src/VtkExtensions/Plots/PlotTestProject.h"

namespace tavri::ms {
class SamplePositions;
}  // namespace tavri::ms

namespace tavri::test {

/// The plot project with component analyses over all 100 spots (spot k at x = k % 10,
/// y = k / 10):
/// - pca_: scores x, y and −x (the three components seen face-on from the 3-D plot's home),
///   variances 3, 2, 1;
/// - pca2_: scores x and y, variances 3 and 1;
/// - nmf_: scores x and y, no variances;
/// - one_: a PCA of one component.
/// Their loadings axis has the m/z values 100, 100.4, 200, 300, 400, 500, with the loadings
/// (1, 1), (1.1, 1.1), (5, 5), (−5, 5), (5, −5), (−5, −5) on the first two components: the
/// first two lie together, 0.4 apart in m/z, closer than the interval width 0.5.
/// e_ is a region of the single spot 99.
class ScoresTestProject : public PlotTestProject {
public:
  static const std::vector<double> kLoadingMz;

protected:
  void SetUp() override;
  /// The shown analysis becomes this one (null: none).
  void showAnalysis(const std::shared_ptr<ms::ComponentAnalysis>& analysis);
  /// A further PCA of the first components of the scores above.
  std::shared_ptr<ms::PCA> addPca(const char* name, int components, const std::vector<double>& latent);

  std::shared_ptr<ms::SamplePositions> axis_;
  std::shared_ptr<ms::PCA> pca_;
  std::shared_ptr<ms::PCA> pca2_;
  std::shared_ptr<ms::NMF> nmf_;
  std::shared_ptr<ms::PCA> one_;
  std::shared_ptr<ms::Region> e_;
};

/// The score of component c at spot k in the analyses above.
double scoresTestScore(int component, std::uint64_t k);

}  // namespace tavri::test

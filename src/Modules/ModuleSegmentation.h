#pragma once

#include <QString>

#include <memory>

#include "src/Modules/ModuleBase.h"

namespace Ui {
class ModuleSegmentation;
}
namespace tavri::math::clustering {
class IHierarchicalClustering;
class IPartitionalClustering;
}  // namespace tavri::math::clustering
namespace tavri::math::metrics {
class IMetric;
}  // namespace tavri::math::metrics

/// The dialog of the segmentation: clusters the spectra of the checked regions (each spot's,
/// or one mean or skyline spectrum per region) on the intervals of an m/z range, and names and
/// colours the classes of the labels it stores.
class ModuleSegmentation : public ModuleBase {
  Q_OBJECT

public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Segmentation");

  /// The methods of the method box, in its order.
  enum class Method { BISECTING = 0, HIERARCHICAL = 1, KMEANS = 2 };
  /// What the task clusters with; the hierarchical one when it is set.
  struct Clusterings {
    std::shared_ptr<tavri::math::clustering::IHierarchicalClustering> hierarchical;
    std::shared_ptr<tavri::math::clustering::IPartitionalClustering> partitional;
  };

  ModuleSegmentation(TavriLabModel* model, QWidget* parent);
  ~ModuleSegmentation() override;

  /// k-means: `classes` classes, at most 1000 (classes - 1) passes. Bisecting k-means: a
  /// bisecting clustering over a 2-means of at most 1000 passes, both kept. Hierarchical: the
  /// agglomerative clustering alone. The callback is the task's, which ignores every report.
  static Clusterings createClusterings(Method method, int classes,
                                       const std::shared_ptr<tavri::math::metrics::IMetric>& metric,
                                       tavri::Callback* callback);

public Q_SLOTS:
  /// "#Classes" only for "k-Means"; "Metric" for all but "Hierarchical Clustering".
  void OnAlgorithmBoxSelectionChanged(QString method);

protected:
  void refreshInputs() override;
  bool validate(tavri::Callback& reporter) override;
  std::unique_ptr<ModuleInputs> collectInputs() override;

private:
  std::unique_ptr<Ui::ModuleSegmentation> ui_;
};

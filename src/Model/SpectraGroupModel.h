#pragma once

#include <boost/numeric/interval.hpp>  // the signals and slots pass m/z intervals by value
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/Model/ModelList.h"
#include "src/Model/ModelsBase.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/StorageObjectBasicInformation.h"
#include "tavri/ms/MzRange.h"

namespace tavri::ms {
class Normalization;
class SpectraGroup;
}  // namespace tavri::ms

/// The spectra group of the open project: its spots, its mass axis, the normalisation in use
/// with one factor per spot, and the ion images of the project.
class SpectraGroupModel : public ModelsBase, public StorageObjectBasicInformation {
  Q_OBJECT

public:
  SpectraGroupModel(const std::string& name, TavriLabModel* model, QObject* parent = nullptr);
  ~SpectraGroupModel() override;

  void saveState(tavri::ms::MetaInformation& state) override;
  void restoreState(tavri::ms::MetaInformation& state) override;

  /// Shows the group (empty: none) and selects the normalisation the project marks active.
  void setSpectraGroup(const std::shared_ptr<tavri::ms::SpectraGroup>& spectraGroup);
  std::shared_ptr<tavri::ms::SpectraGroup> getSpectraGroup() const { return spectraGroup_; }
  /// Moves the project's "active" mark to the new normalisation and re-divides every image.
  /// A normalisation that is not one of the project's is ignored.
  void setNormalization(const std::shared_ptr<tavri::ms::Normalization>& normalization);
  std::shared_ptr<tavri::ms::Normalization> getNormalization() const { return normalization_; }
  void selectActiveNormalization();
  /// Uses the normalisation without marking it in the project.
  void applyNormalization(const std::shared_ptr<tavri::ms::Normalization>& normalization);
  std::vector<std::shared_ptr<tavri::ms::Normalization>> getNormalizations() const;
  /// Shows or hides every image at once.
  void setVisible(bool visible);
  double getAverageBinSize() const;
  /// Every interval holds at least one bin of the mass axis.
  bool hasDataForAllIntervals(const tavri::ms::MzRange::Range& range) const;

  ModelList<MzImageModel>& getMzImageModels() { return mzImages_; }
  const std::vector<float>& getNormalizationFactors() const { return *normalizationFactors_; }
  /// The factors themselves, never changed: another normalisation brings a new list, and a
  /// reader on another thread keeps the one it took (10^6 spots have 4 MB of them).
  std::shared_ptr<const std::vector<float>> getSharedNormalizationFactors() const { return normalizationFactors_; }
  const std::vector<std::uint64_t>& getSpotList() const { return spotList_; }
  const std::vector<double>& getMassAxis() const { return massAxis_; }

public Q_SLOTS:
  void clear() override;
  /// False when the shown group no longer exists (the model is then cleared).
  bool update() override;

Q_SIGNALS:
  void nameChanged();
  void spectraGroupChanged();
  void normalizationChanged();
  void beginVisibleChange(bool visible);
  void endVisibleChange(bool visible);

private:
  void addCurrentImage();

  std::shared_ptr<tavri::ms::SpectraGroup> spectraGroup_;
  std::shared_ptr<tavri::ms::Normalization> normalization_;
  std::shared_ptr<const std::vector<float>> normalizationFactors_ = std::make_shared<const std::vector<float>>();
  std::vector<std::uint64_t> spotList_;
  std::vector<double> massAxis_;
  ModelList<MzImageModel> mzImages_;
};

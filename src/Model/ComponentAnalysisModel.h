#pragma once

#include <QStringList>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/Model/ComponentAnalysisImageModel.h"
#include "src/Model/ModelList.h"
#include "src/Model/ModelsBase.h"
#include "src/Model/SpectrumModel.h"
#include "src/Model/StorageObjectBasicInformation.h"

namespace tavri::ms {
class ComponentAnalysis;
}

/// The component analysis of the project the GUI shows: per component an image of its
/// coefficients and a spectrum of its base vector, named and coloured. Both lists hold the
/// components in descending order, component 1 last.
class ComponentAnalysisModel : public ModelsBase, public StorageObjectBasicInformation {
  Q_OBJECT

public:
  using Matrix = boost::numeric::ublas::matrix<double>;
  using Vector = boost::numeric::ublas::vector<double>;

  ComponentAnalysisModel(const std::string& name, TavriLabModel* model, QObject* parent = nullptr);
  /// Keeps the spectrum colours in the shown analysis.
  ~ComponentAnalysisModel() override;

  using StorageObjectBasicInformation::getName;

  void saveState(tavri::ms::MetaInformation& state) override;
  /// Restores the entries into the models the analysis made, neither adding nor removing any.
  void restoreState(tavri::ms::MetaInformation& state) override;

  /// Empty: none. The analysis already shown changes nothing. The colours of the analysis
  /// shown so far are kept in it first.
  void setComponentAnalysis(const std::shared_ptr<tavri::ms::ComponentAnalysis>& componentAnalysis);
  const std::shared_ptr<tavri::ms::ComponentAnalysis>& getComponentAnalysis() const { return componentAnalysis_; }
  ModelList<ComponentAnalysisImageModel>& getImageModels() { return images_; }
  ModelList<SpectrumModel>& getSpectrumModels() { return spectra_; }
  /// Components × spots.
  const Matrix& getCoefficients() const { return coefficients_; }
  /// Bins × components.
  const Matrix& getBaseVectors() const { return baseVectors_; }
  /// The m/z of every bin of the base vectors.
  const Vector& getSamplePositions() const { return mzAxis_; }
  const std::vector<double>& getLatent() const { return latent_; }
  /// By component index (0 is component 1).
  const QStringList& getComponentNames() const { return componentNames_; }
  const std::vector<std::uint64_t>& getSpotList() const { return spotList_; }
  std::size_t getComponentCount() const { return baseVectors_.size2(); }

public Q_SLOTS:
  void clear() override;
  /// False when the shown analysis has gone from the project (the model is then cleared).
  bool update() override;

Q_SIGNALS:
  void nameChanged();
  void componentAnalysisChanged();

private:
  /// Writes each component's spectrum colour into the shown analysis where it differs.
  void storeSpectrumColors();
  void addComponents();

  ModelList<ComponentAnalysisImageModel> images_;
  ModelList<SpectrumModel> spectra_;
  std::shared_ptr<tavri::ms::ComponentAnalysis> componentAnalysis_;
  Matrix coefficients_;
  Matrix baseVectors_;
  Vector mzAxis_;
  std::vector<double> latent_;
  QStringList componentNames_;
  std::vector<std::uint64_t> spotList_;
};

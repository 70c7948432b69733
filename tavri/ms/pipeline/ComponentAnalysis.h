#pragma once

#include <boost/numeric/interval.hpp>  // for the intervals

#include <memory>
#include <string>
#include <vector>

#include "tavri/math/componentanalysis/InitializationMode.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/pipeline/ComponentAnalysisFactory.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/IntervalProcessingMode.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/Pipeline.h"
#include "tavri/ms/pipeline/SmoothingStrength.h"

namespace tavri::ms {
class AbstractRegion;
class IStorage;
class Normalization;
class SpectraGroup;
class StorageObject;
}  // namespace tavri::ms

namespace tavri::ms::pipeline {

/// Computes and stores a component analysis of the regions' spectra: of every spot (optionally
/// smoothed over its neighbours), or of one mean or skyline spectrum per region. Every spectrum
/// is normalised and reduced to one value per m/z interval; the stored mass axis is the
/// intervals' centres. Which spectra are read is decided while the pipeline runs.
class ComponentAnalysis : public Pipeline {
public:
  enum class SpectrumMode { INDIVIDUAL = 0, MEAN = 1, SKYLINE = 2 };

  /// Registers every input as mandatory under its name, adds the items and wires them.
  ComponentAnalysis();

  /// Smoothing is for individual spectra only: false when a smoothing strength other than NONE
  /// comes with mean or skyline spectra.
  bool isExecutable() const override;

  InputPort<std::shared_ptr<SpectraGroup>> spectraGroupIn;                  // "SpectraGroup"
  InputPort<std::shared_ptr<Normalization>> normalizationIn;                // "Normalization" (null: none)
  InputPort<std::vector<std::shared_ptr<AbstractRegion>>> regionsIn;        // "RegionList"
  InputPort<SpectrumMode> spectrumModeIn;                                   // "SpectrumMode"
  InputPort<std::vector<boost::numeric::interval<double>>> intervalsIn;     // "Range"
  InputPort<IntervalProcessingMode> intervalProcessingModeIn;               // "Interval processing mode"
  InputPort<ComponentAnalysisFactory::Algorithm> algorithmIn;               // "Algorithm"
  InputPort<ComponentAnalysisFactory::Scaling> scalingKindIn;               // "scaling"
  InputPort<math::componentanalysis::InitializationMode> initializationModeIn;  // "Initialization mode"
  InputPort<unsigned long long> componentCountIn;                           // "Numper of components"
  InputPort<MetaInformation> metaInformationIn;                             // "Meta information"
  InputPort<std::string> saveNameIn;                                        // "Save name"
  InputPort<SmoothingStrength> smoothingStrengthIn;                         // "SmoothingStrength"
  InputPort<std::shared_ptr<IStorage>> resultStorageIn;                     // "Storage to store the results"
  /// The stored component analysis, once the writer has run.
  OutputPort<std::vector<std::shared_ptr<StorageObject>>> objectsOut;
};

}  // namespace tavri::ms::pipeline

/*
 * Saves a finished matrix factorization, together with the settings it was made with, as one
 * object in the storage. The run copies its inputs, derives the kind from the factorization's
 * dynamic type and brings the scores to one column per spot. When both checks succeed, it stores
 * the mass axis first and then the analysis, whose creation needs that axis. The list of created
 * objects is pushed in either case, holding one entry or none.
 */
#include "tavri/ms/pipeline/ComponentAnalysisWriter.h"

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/matrix_proxy.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <algorithm>
#include <cstdint>

#include "tavri/Assert.h"
#include "tavri/math/componentanalysis/AicPlsa.h"
#include "tavri/math/componentanalysis/NMF.h"
#include "tavri/math/componentanalysis/NMFKL.h"
#include "tavri/math/componentanalysis/Pca.h"
#include "tavri/math/componentanalysis/Plsa.h"
#include "tavri/math/scaling/IScaling.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/NMF.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PCA.h"
#include "tavri/ms/PLSA.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/StorageMatrix.h"
#include "tavri/ms/StorageObject.h"

namespace tavri::ms::pipeline {

namespace {

// The kinds of storage object that can be written; the AIC and KL variants have no kind of their
// own and share that of their base method.
enum class ComponentAnalysisWriterKind { PCA, PLSA, NMF, UNKNOWN };

// The pointer form of dynamic_cast yields null on a mismatch instead of throwing, so the types can
// be tried one after another.
ComponentAnalysisWriterKind componentAnalysisWriterKind(const math::componentanalysis::IMatrixFactorization& f) {
  namespace ca = math::componentanalysis;
  if (dynamic_cast<const ca::Pca*>(&f)) return ComponentAnalysisWriterKind::PCA;
  // The AIC-selected variant keeps the factors of its best pLSA run.
  if (dynamic_cast<const ca::Plsa*>(&f) || dynamic_cast<const ca::AicPlsa*>(&f)) {
    return ComponentAnalysisWriterKind::PLSA;
  }
  if (dynamic_cast<const ca::NMF*>(&f) || dynamic_cast<const ca::NMFKL*>(&f)) return ComponentAnalysisWriterKind::NMF;
  // A factorization class without a branch above ends here, and execute then stores nothing for
  // it.
  return ComponentAnalysisWriterKind::UNKNOWN;
}

// Copies into the container type the storage calls take; an empty vector, such as the offset when
// no scaling was chosen, stays empty.
std::vector<double> componentAnalysisWriterVector(const boost::numeric::ublas::vector<double>& values) {
  return std::vector<double>(values.begin(), values.end());
}

// One column per spot: the spot's own column, or that of the first region holding it (zeros
// for a spot in none). False when the scores fit neither the spots nor the regions.
bool componentAnalysisWriterScores(const math::SampleMatrix& scores, const SpotList& spots,
                                   const std::vector<std::shared_ptr<AbstractRegion>>& regions,
                                   StorageMatrix& coefficients) {
  // This test comes first, so with equal counts, say 3 spots and 3 regions, the columns are taken
  // as the spots' own and the regions are ignored.
  if (scores.size2() == spots.size()) {
    coefficients = scores;
    return true;
  }
  if (scores.size2() != regions.size()) return false;
  // The spot lists are fetched once, before the loop over the spots. Index i stands for the same
  // region here, in the region list and in the score columns.
  std::vector<SpotList> regionSpots;
  for (const auto& region : regions) regionSpots.push_back(region->getSpots());
  // Starting from zeros covers the spots outside every region. With regions {a, b} and {b, c} and
  // spots a, b, c, d, the result takes score columns 0, 0 and 1, and the column of d stays zero.
  coefficients = StorageMatrix(scores.size1(), spots.size(), 0.0);
  for (std::size_t j = 0; j < spots.size(); ++j) {
    for (std::size_t i = 0; i < regionSpots.size(); ++i) {
      const auto& list = regionSpots[i].toVector();
      // Needs each region's list in ascending order; in an unsorted list a spot could be missed,
      // and its column would stay zero without an error.
      if (std::binary_search(list.begin(), list.end(), spots[j])) {
        boost::numeric::ublas::column(coefficients, j) = boost::numeric::ublas::column(scores, i);
        // Stopping at the first hit lets the order of the regions decide for spots that lie in
        // several of them.
        break;
      }
    }
  }
  return true;
}

}  // namespace

ComponentAnalysisWriter::ComponentAnalysisWriter() {
  registerInput(factorizationInput_, 1, "ComponentAnalysis");
  registerInput(scalingInput_, 1, "Scaling");
  registerInput(storageInput_, 1, "Storage");
  registerInput(samplePositionsInput_, 1, "SamplePositions");
  registerInput(saveNameInput_, 1, "SaveName");
  registerInput(spotsInput_, 1, "SpotList");
  registerInput(regionsInput_, 1, "RegionList");
  registerInput(intervalsInput_, 1, "MzRange");
  registerInput(metaInformationInput_, 1, "Meta information");
  registerInput(normalizationInput_, 1, "Normalization");
  registerInput(intervalProcessingModeInput_, 1, "Interval processing mode");
  registerInput(smoothingStrengthInput_, 1, "SmoothingStrength");
}

void ComponentAnalysisWriter::execute(Callback& callback) {
  callback.status(0, 0, "Writing component analysis");
  const auto factorization = *factorizationInput_.get();
  const auto scaling = *scalingInput_.get();
  const std::shared_ptr<IStorage> storage = *storageInput_.get();
  TAVRI_ASSERT_NOT_NULL(factorization);
  TAVRI_ASSERT_NOT_NULL(scaling);
  TAVRI_ASSERT_NOT_NULL(storage);
  const std::vector<double> massAxis = componentAnalysisWriterVector(*samplePositionsInput_.get());
  const std::string saveName = *saveNameInput_.get();
  const SpotList spots = *spotsInput_.get();
  const auto regions = *regionsInput_.get();
  const MzRange::Range intervals = *intervalsInput_.get();
  const MetaInformation metaInformation = *metaInformationInput_.get();
  // May be null, which stands for no normalization, so it is not asserted like the three objects
  // above.
  const std::shared_ptr<Normalization> normalization = *normalizationInput_.get();
  // The mode and the strength are stored as the numbers of their enumerators, so renumbering
  // either enum would change the meaning of analyses already stored.
  const auto mode = static_cast<std::int32_t>(*intervalProcessingModeInput_.get());
  const auto strength = static_cast<std::int32_t>(*smoothingStrengthInput_.get());

  std::vector<std::shared_ptr<StorageObject>> created;
  // Everything is checked before the first object is stored, so no failure leaves a mass
  // axis without its analysis.
  const ComponentAnalysisWriterKind kind = componentAnalysisWriterKind(*factorization);
  StorageMatrix coefficients;
  // The kind is tested first, so the scores are not even requested from a factorization that
  // cannot be stored.
  if (kind == ComponentAnalysisWriterKind::UNKNOWN) {
    callback.error("Unknown component analysis used, no matching storage object found");
  } else if (!componentAnalysisWriterScores(factorization->getScores(), spots, regions, coefficients)) {
    callback.error("The component analysis has " + std::to_string(factorization->getScores().size2()) +
                   " score columns for " + std::to_string(spots.size()) + " spots and " +
                   std::to_string(regions.size()) + " regions");
  } else {
    // Both names, the loadings and the scaling vectors are prepared before the first storage call,
    // so an exception in any of them leaves the storage as it was.
    const ObjectName name(saveName);
    const ObjectName axisName("SamplePositions of " + saveName);
    const StorageMatrix loadings = factorization->getLoadings();
    const std::vector<double> offset = componentAnalysisWriterVector(scaling->getOffset());
    const std::vector<double> quotient = componentAnalysisWriterVector(scaling->getQuotient());
    // The axis has to exist first, because each of the add calls below takes it by reference.
    const std::shared_ptr<SamplePositions> samplePositions = storage->addSamplePositions(axisName, massAxis);
    std::shared_ptr<StorageObject> analysis;
    try {
      if (kind == ComponentAnalysisWriterKind::PCA) {
        // The reference cast cannot fail here, since the kind was derived from the same object.
        // PCA needs the concrete type for its latent values and means.
        const auto& pca = dynamic_cast<const math::componentanalysis::Pca&>(*factorization);
        analysis = storage->addPca(*samplePositions, name, loadings, coefficients, intervals,
                                   componentAnalysisWriterVector(pca.getLatent()),
                                   componentAnalysisWriterVector(pca.getMeans()), offset, quotient, spots.toVector(),
                                   normalization, mode, strength);
      } else if (kind == ComponentAnalysisWriterKind::PLSA) {
        analysis = storage->addPlsa(*samplePositions, name, loadings, coefficients, intervals, offset, quotient,
                                    spots.toVector(), normalization, mode, strength);
      } else {
        analysis = storage->addNmf(*samplePositions, name, loadings, coefficients, intervals, offset, quotient,
                                   spots.toVector(), normalization, mode, strength);
      }
    } catch (...) {
      // Undoes the axis stored just before, which would otherwise remain without an analysis; the
      // exception then goes on to the caller.
      storage->removeObject(*samplePositions);
      throw;
    }
    analysis->setMetaInformation(metaInformation);
    created.push_back(analysis);
  }
  storage->flush();
  createdObjectsOutput_.push(created);
  callback.finished();
}

}  // namespace tavri::ms::pipeline

/*
 * Answers questions about a stored discriminant model by passing the object itself to the storage,
 * which finds the data belonging to it; the class has no fields for the results, so a caller
 * needing a value repeatedly should keep what it got.
 */
#include "tavri/ms/LdaModel.h"

#include <boost/numeric/interval.hpp>
#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/IStorage.h"

namespace tavri::ms {

LdaModel::LdaModel(const std::shared_ptr<IStorage>& storage, const std::string& id) : StorageObject(storage, id) {
  setType("LdaModel");
}

std::vector<double> LdaModel::getCoefficients() const { return requireStorage()->getLdaCoefficients(*this); }

StorageMatrix LdaModel::getGroupMeans() const { return requireStorage()->getGroupMeans(*this); }

StorageMatrix LdaModel::getScores() const { return requireStorage()->getScores(*this); }

std::vector<double> LdaModel::getScalingOffset() const { return requireStorage()->getScalingOffset(*this); }

std::vector<double> LdaModel::getScalingQuotient() const { return requireStorage()->getScalingQuotient(*this); }

MzRange::Range LdaModel::getRanges() const { return requireStorage()->getRanges(*this); }

std::int32_t LdaModel::getIntervalProcessingMode() const { return requireStorage()->getIntervalProcessingMode(*this); }

std::shared_ptr<Normalization> LdaModel::getNormalization() const { return requireStorage()->getNormalization(*this); }

std::shared_ptr<ComponentAnalysis> LdaModel::getComponentAnalysis() const {
  // Only the first child is looked at. The cast gives null both for a null child and for a child
  // of another type, so callers must test the pointer.
  return std::dynamic_pointer_cast<ComponentAnalysis>(requireStorage()->getFirstChild(*this));
}

}  // namespace tavri::ms

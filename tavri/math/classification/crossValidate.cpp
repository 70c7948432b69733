/*
 * Trains and tests once per split of the partition and returns the share of correctly predicted
 * test samples. Hits are pooled over the splits, so larger test sets weigh more: 9 of 10 and 1 of
 * 2 give 10 / 12.
 */
#include "tavri/math/classification/crossValidate.h"

#include <stdexcept>

namespace tavri::math::classification {

double crossValidate(ITrainer& trainer, const std::shared_ptr<scaling::IScaling>& scaling,
                     CrossValidationPartition& partition, Callback& callback) {
  std::uint64_t correct = 0;
  std::uint64_t total = 0;
  while (partition.next()) {
    trainer.train(partition.getTrainingData(), partition.getTrainingGroups(), partition.getTrainingPriors(), scaling);
    const std::vector<std::uint64_t> predicted = trainer.getClassifier()->classify(partition.getTestData());
    const std::vector<std::uint64_t>& expected = partition.getTestGroups();
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (predicted[i] == expected[i]) ++correct;
    }
    total += expected.size();
    // Reported after the split is evaluated; with leave-one-out over 4 samples the values are 25,
    // 50, 75 and 100. A true return ends the run with 0.0 and without finished().
    if (callback.progress(static_cast<double>(partition.getFoldIndex()) * 100.0 /
                          static_cast<double>(partition.getFoldCount()))) {
      return 0.0;
    }
  }
  callback.finished();
  // 0 / 0 is no accuracy: only a partition over no samples gets here.
  if (total == 0) throw std::invalid_argument("Cannot calculate cross validation: need more training samples");
  return static_cast<double>(correct) / static_cast<double>(total);
}

}  // namespace tavri::math::classification

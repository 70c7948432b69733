#include "tavri/ms/pipeline/ObservationCollector.h"

#include <boost/numeric/ublas/matrix.hpp>

#include <algorithm>
#include <memory>
#include <type_traits>
#include <utility>

#include "tavri/Assert.h"
#include "tavri/ms/pipeline/AbstractSpectraIterator.h"
#include "tavri/ms/pipeline/pushMoved.h"
#include "tavri/platform/SystemMemory.h"

namespace tavri::ms::pipeline {

static_assert(std::is_same_v<math::SampleMatrix::orientation_category, boost::numeric::ublas::column_major_tag>,
              "observations are copied in as contiguous columns");

ObservationCollector::ObservationCollector() { registerInput(spectraInput_, 1, ""); }

void ObservationCollector::execute(Callback& callback) {
  callback.status(0, 0, "Collecting observations");
  const std::unique_ptr<AbstractSpectraIterator>& input = *spectraInput_.get();
  TAVRI_ASSERT_NOT_NULL(input);
  const std::unique_ptr<AbstractSpectraIterator> spectra = input->clone();
  const std::size_t count = spectra->count();
  const std::size_t features = count == 0 ? 0 : spectra->currentSpectrum().size();
  math::SampleMatrix observations(features, count);
  // Hundreds of MB touched once, in order: huge pages spare all but a few of the page faults.
  if (features * count > 0) platform::preferHugePages(&observations.data()[0], features * count * sizeof(double));
  for (std::size_t i = 0; i < count; ++i) {
    const boost::numeric::ublas::vector<double>& spectrum = spectra->currentSpectrum();
    TAVRI_ASSERT(spectrum.size() == features, "Spectra of different lengths");
    // Column-major: each observation is contiguous, copied straight in without a temporary.
    std::copy(spectrum.begin(), spectrum.end(), observations.data().begin() + i * features);
    if (i % 16 == 0 &&
        callback.progress(static_cast<double>(spectra->currentIndex()) * 100.0 / static_cast<double>(count))) {
      return;
    }
    if (!spectra->next()) break;
  }
  pushMoved(observationsOutput_, std::move(observations));
  callback.finished();
}

}  // namespace tavri::ms::pipeline

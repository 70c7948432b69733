#include "tavri/ms/pipeline/ObservationCollector.h"

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/matrix_proxy.hpp>

#include "tavri/Assert.h"
#include "tavri/ms/pipeline/AbstractSpectraIterator.h"

namespace tavri::ms::pipeline {

ObservationCollector::ObservationCollector() { registerInput(spectraInput_, 1, ""); }

void ObservationCollector::execute(Callback& callback) {
  callback.status(0, 0, "Collecting observations");
  const std::unique_ptr<AbstractSpectraIterator>& input = *spectraInput_.get();
  TAVRI_ASSERT_NOT_NULL(input);
  const std::unique_ptr<AbstractSpectraIterator> spectra = input->clone();
  const std::size_t count = spectra->count();
  const std::size_t features = count == 0 ? 0 : spectra->currentSpectrum().size();
  math::SampleMatrix observations(features, count);
  for (std::size_t i = 0; i < count; ++i) {
    const boost::numeric::ublas::vector<double>& spectrum = spectra->currentSpectrum();
    TAVRI_ASSERT(spectrum.size() == features, "Spectra of different lengths");
    boost::numeric::ublas::column(observations, i) = spectrum;
    if (i % 16 == 0 &&
        callback.progress(static_cast<double>(spectra->currentIndex()) * 100.0 / static_cast<double>(count))) {
      return;
    }
    if (!spectra->next()) break;
  }
  observationsOutput_.push(observations);
  callback.finished();
}

}  // namespace tavri::ms::pipeline

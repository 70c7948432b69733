#include "tavri/ms/pipeline/ObservationCollector.h"

#include <boost/numeric/ublas/matrix.hpp>

#include <memory>
#include <type_traits>
#include <utility>

#include "tavri/Assert.h"
#include "tavri/ms/pipeline/AbstractSpectraIterator.h"
#include "tavri/ms/pipeline/ParallelSpectraParts.h"
#include "tavri/ms/pipeline/pushMoved.h"
#include "tavri/platform/SystemMemory.h"

namespace tavri::ms::pipeline {

static_assert(std::is_same_v<math::SampleMatrix::orientation_category, boost::numeric::ublas::column_major_tag>,
              "observations are copied in as contiguous columns");

namespace {

// Fewer spectra than this are not worth a thread of their own.
constexpr std::size_t kObservationCollectorSpectraPerThread = 256;

// Column-major: each observation is contiguous, written straight into its column.
void observationCollectorWrite(const AbstractSpectraIterator& spectra, double* column, std::size_t features) {
  const std::size_t length = spectra.writeCurrentSpectrum(column, features);
  TAVRI_ASSERT(length == features, "Spectra of different lengths");
}

}  // namespace

ObservationCollector::ObservationCollector() { registerInput(spectraInput_, 1, ""); }

void ObservationCollector::execute(Callback& callback) {
  callback.status(0, 0, "Collecting observations");
  const std::unique_ptr<AbstractSpectraIterator>& input = *spectraInput_.get();
  TAVRI_ASSERT_NOT_NULL(input);
  const std::unique_ptr<AbstractSpectraIterator> spectra = input->clone();
  const std::size_t count = spectra->count();
  const std::size_t features = count == 0 ? 0 : spectra->currentSpectrum().size();
  math::SampleMatrix observations(features, count);
  double* const matrix = observations.data().begin();
  const std::size_t bytes = features * count * sizeof(double);
  // Hundreds of MB of fresh memory: huge pages spare all but a few of the page faults.
  if (bytes > 0) platform::preferHugePages(matrix, bytes);
  ParallelSpectraParts parts(*spectra, count, kObservationCollectorSpectraPerThread);
  if (parts.empty()) {
    // The system clears fresh pages on their first touch: spread over the cores, not left to
    // the single thread that fills them.
    if (bytes > 0) platform::touchPagesInParallel(matrix, bytes);
    for (std::size_t i = 0; i < count; ++i) {
      observationCollectorWrite(*spectra, matrix + i * features, features);
      if (i % 16 == 0 &&
          callback.progress(static_cast<double>(spectra->currentIndex()) * 100.0 / static_cast<double>(count))) {
        return;
      }
      if (!spectra->next()) break;
    }
  } else {
    // Each part touches its own columns' fresh pages as it fills them.
    const auto fill = [matrix, features](AbstractSpectraIterator& part, std::size_t first, std::size_t end,
                                         ParallelSpectraParts::Progress& progress) {
      std::size_t pending = 0;
      for (std::size_t i = first; i < end; ++i) {
        observationCollectorWrite(part, matrix + i * features, features);
        const bool more = part.next();
        if ((++pending == 16 || !more || i + 1 == end) && !progress.add(std::exchange(pending, 0))) return;
        if (!more) return;
      }
    };
    if (!parts.run(fill, callback)) return;
  }
  pushMoved(observationsOutput_, std::move(observations));
  callback.finished();
}

}  // namespace tavri::ms::pipeline

#pragma once
#include <boost/numeric/ublas/vector.hpp>


#include "tavri/math/scaling/IScaling.h"

namespace tavri::math::scaling {

/// A scaling by stored vectors; empty vectors mean no subtraction or no division, so a default
/// one is the identity. Models rebuild their scaling from stored offsets and quotients with it.
class AbstractScaling : public IScaling {
public:
  AbstractScaling() = default;
  /// Takes both vectors unchanged (a zero quotient element stays 0).
  AbstractScaling(const boost::numeric::ublas::vector<double>& offset,
                  const boost::numeric::ublas::vector<double>& quotient);

  void scale(boost::numeric::ublas::vector<double>& sample) const override;
  void scale(SampleMatrix& samples) const override;
  bool setFromMeanAndVariance(const boost::numeric::ublas::vector<double>& mean,
                              const boost::numeric::ublas::vector<double>& variance) override;
  void fit(const SampleMatrix& samples) override;
  boost::numeric::ublas::vector<double> getOffset() const override { return offset_; }
  boost::numeric::ublas::vector<double> getQuotient() const override { return quotient_; }
  void setOffset(const boost::numeric::ublas::vector<double>& offset) override { offset_ = offset; }
  void setQuotient(const boost::numeric::ublas::vector<double>& quotient) override;

protected:
  /// Per-row mean and sample variance of the columns (at least two). The variance is clamped
  /// at 0: for a constant feature rounding can make the formula slightly negative.
  static void meanAndSampleVariance(const SampleMatrix& samples, boost::numeric::ublas::vector<double>& mean,
                                    boost::numeric::ublas::vector<double>& variance);
  static boost::numeric::ublas::vector<double> rowMean(const SampleMatrix& samples);

private:
  boost::numeric::ublas::vector<double> offset_;
  boost::numeric::ublas::vector<double> quotient_;
};

}  // namespace tavri::math::scaling

#pragma once

#include <QValidator>

/// Accepts lists of positive numbers and ranges with a larger upper bound, separated by
/// commas ("1, 3, 4-7, 9"); only the last item may be incomplete while typing.
class PageValidator : public QValidator {
public:
  using QValidator::QValidator;

  State validate(QString& input, int& position) const override;
};

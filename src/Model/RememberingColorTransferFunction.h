#pragma once

#include <vtkColorTransferFunction.h>

#include <cstddef>
#include <cstdint>
#include <vector>

/// A colour function that remembers the colours it was asked for. The colour bars of the views
/// and the image's own table ask one shared function for the same values, and each lookup walks
/// the function's nodes from its first. Any change of the function forgets them.
class RememberingColorTransferFunction : public vtkColorTransferFunction {
public:
  static RememberingColorTransferFunction* New();
  vtkTypeMacro(RememberingColorTransferFunction, vtkColorTransferFunction);

  void GetColor(double x, double rgb[3]) override;
  using vtkColorTransferFunction::GetColor;

protected:
  RememberingColorTransferFunction();
  ~RememberingColorTransferFunction() override;

private:
  RememberingColorTransferFunction(const RememberingColorTransferFunction&) = delete;
  void operator=(const RememberingColorTransferFunction&) = delete;

  struct Colour {
    std::uint64_t bits = 0;  // of the value asked for
    bool known = false;
    double rgb[3] = {0, 0, 0};
  };
  // Open addressing by the value's bits, in one block: a function is made and dropped with each
  // image, and thousands of small blocks cost more to free than the colours save.
  std::vector<Colour> colours_;
  std::size_t known_ = 0;
  // The function's time when the colours were remembered.
  vtkMTimeType coloursTime_ = 0;
};

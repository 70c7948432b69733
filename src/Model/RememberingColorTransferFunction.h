#pragma once

#include <vtkColorTransferFunction.h>
#include <vtkSmartPointer.h>  // for the function of two nodes

#include <cstddef>
#include <cstdint>
#include <vector>

/// A colour function that remembers the colours it was asked for. The colour bars of the views
/// and the image's own table ask one shared function for the same values, and each lookup walks
/// the function's nodes from its first. Any change of the function forgets them. A colour not
/// asked for before comes from a function of the two nodes around the value: the same nodes and
/// the same arithmetic as in the whole function, without its walk over all nodes before them.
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

  // The two nodes around a value not asked for before, as a function of their own, made again for
  // every such value. None for a function whose walk is short or whose lookups depend on more
  // than those two nodes (indexed lookups, a logarithmic scale, nodes at one position).
  bool lookUpBetweenNodes(double x, double rgb[3]);
  void readNodes();
  std::vector<double> positions_;
  std::vector<double> nodes_;  // six values a node, as GetNodeValue gives them
  vtkSmartPointer<vtkColorTransferFunction> span_;
  vtkMTimeType nodesTime_ = 0;
};

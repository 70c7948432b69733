#include "src/Model/RememberingColorTransferFunction.h"

#include <vtkObjectFactory.h>

#include <algorithm>
#include <cstring>

namespace {

// Nodes from the first whose walk costs less than making a function of two nodes.
constexpr std::size_t rememberingShortWalk = 24;

}  // namespace

vtkStandardNewMacro(RememberingColorTransferFunction);

RememberingColorTransferFunction::RememberingColorTransferFunction() = default;

RememberingColorTransferFunction::~RememberingColorTransferFunction() = default;

void RememberingColorTransferFunction::GetColor(double x, double rgb[3]) {
  // A few tables' worth, at most three quarters of the slots taken; a caller that samples without
  // end starts afresh.
  constexpr std::size_t slots = 2048;
  if (colours_.empty()) colours_.resize(slots);
  if (coloursTime_ != GetMTime() || known_ >= slots / 4 * 3) {
    if (known_ > 0) std::fill(colours_.begin(), colours_.end(), Colour());
    known_ = 0;
    coloursTime_ = GetMTime();
  }
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  std::size_t slot = static_cast<std::size_t>((bits ^ (bits >> 29)) * 0x9E3779B97F4A7C15ULL >> 53) & (slots - 1);
  while (colours_[slot].known && colours_[slot].bits != bits) slot = (slot + 1) & (slots - 1);
  Colour& colour = colours_[slot];
  if (colour.known) {
    std::memcpy(rgb, colour.rgb, sizeof colour.rgb);
    return;
  }
  if (!lookUpBetweenNodes(x, rgb)) vtkColorTransferFunction::GetColor(x, rgb);
  colour.bits = bits;
  colour.known = true;
  std::memcpy(colour.rgb, rgb, sizeof colour.rgb);
  ++known_;
}

bool RememberingColorTransferFunction::lookUpBetweenNodes(double x, double rgb[3]) {
  if (nodesTime_ != GetMTime()) {
    readNodes();
    nodesTime_ = GetMTime();
  }
  // Past the first node and up to the last the whole function interpolates between the first node
  // at or after the value and the one before it; a function of just these two does the same. NaN,
  // the first node and beyond stay with the whole, and so do values whose walk is short.
  if (positions_.empty() || !(x > positions_.front() && x <= positions_.back())) return false;
  const auto after = static_cast<std::size_t>(std::lower_bound(positions_.begin(), positions_.end(), x) -
                                              positions_.begin());
  if (after < rememberingShortWalk) return false;
  double* nodes[2] = {&nodes_[(after - 1) * 6], &nodes_[after * 6]};
  double colours[6] = {nodes[0][1], nodes[0][2], nodes[0][3], nodes[1][1], nodes[1][2], nodes[1][3]};
  // One sort for both nodes; what it made otherwise (a position computed from the span, the default
  // midpoint and sharpness) is set to the nodes' own.
  span_->BuildFunctionFromTable(nodes[0][0], nodes[1][0], 2, colours);
  for (int k = 0; k < 2; ++k) {
    double built[6];
    span_->GetNodeValue(k, built);
    if (std::memcmp(built, nodes[k], sizeof built) != 0) span_->SetNodeValue(k, nodes[k]);
  }
  span_->GetColor(x, rgb);
  return true;
}

void RememberingColorTransferFunction::readNodes() {
  positions_.clear();
  nodes_.clear();
  const int size = GetSize();
  if (size <= static_cast<int>(rememberingShortWalk) || IndexedLookup || GetScale() != VTK_CTF_LINEAR) return;
  nodes_.resize(static_cast<std::size_t>(size) * 6);
  for (int i = 0; i < size; ++i) {
    double* node = &nodes_[static_cast<std::size_t>(i) * 6];
    GetNodeValue(i, node);
    if (i > 0 && !(node[0] > positions_.back())) {
      positions_.clear();
      return;
    }
    positions_.push_back(node[0]);
  }
  if (!span_) span_ = vtkSmartPointer<vtkColorTransferFunction>::New();
  span_->SetColorSpace(GetColorSpace());
  span_->SetHSVWrap(GetHSVWrap());
  span_->SetClamping(GetClamping());
}

#include "src/Model/RememberingColorTransferFunction.h"

#include <vtkObjectFactory.h>

#include <algorithm>
#include <cstring>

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
  vtkColorTransferFunction::GetColor(x, rgb);
  colour.bits = bits;
  colour.known = true;
  std::memcpy(colour.rgb, rgb, sizeof colour.rgb);
  ++known_;
}

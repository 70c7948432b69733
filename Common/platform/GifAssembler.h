#pragma once

#include <string>
#include <vector>

namespace tavri {
class Callback;
}

/// Joins frames into an animated GIF that loops forever, 4/100 s per frame (25 per second),
/// with the image library in this process: no outside program, no command line.
class GifAssembler {
public:
  /// Milliseconds each frame is shown.
  static constexpr int frameDelayMs = 40;

  /// Starts the image library if the program has not.
  GifAssembler();

  /// Writes `target` from the image files in order (file-system names); all must have the size
  /// and channels of the first. Progress goes to the callback, which may stop the work; a
  /// failure is reported as its error. Either way nothing is left at `target`, and false is
  /// returned; true only when the GIF was written.
  bool assemble(const std::vector<std::string>& frames, const std::string& target, tavri::Callback& callback) const;
};

#pragma once

#include <vtkOutputWindow.h>  // for the base class

/// VTK's output window for the whole process: every VTK message goes to the program log.
class VtkToBoostLog : public vtkOutputWindow {
public:
  static VtkToBoostLog* New();
  vtkTypeMacro(VtkToBoostLog, vtkOutputWindow);

  /// Writes the text to the standard output, the call stack to the standard error stream and
  /// the text at warning severity to the channel "VTK". A null text does nothing.
  void DisplayText(const char* text) override;

protected:
  VtkToBoostLog() = default;
  ~VtkToBoostLog() override = default;

private:
  VtkToBoostLog(const VtkToBoostLog&) = delete;
  void operator=(const VtkToBoostLog&) = delete;
};

#include "src/ViewManager/Views/VtkToBoostLog.h"

#include <vtkObjectFactory.h>

#include <iostream>

#include "tavri/StackTrace.h"
#include "tavri/utils/Logger.h"

vtkStandardNewMacro(VtkToBoostLog);

void VtkToBoostLog::DisplayText(const char* text) {
  if (!text) return;
  static const tavri::utils::Logger logger("VTK");
  std::cout << text << std::endl;
  // Where the message came from: VTK's texts rarely say which of our calls raised them.
  tavri::printStackTrace(256);
  logger.write(tavri::utils::LogSeverity::warning, text);
}

// The VTK modules the views render with, initialised before main and finalised at exit: the
// build's autoinit definitions turn each module header below into the initialisers of the
// OpenGL back end (render windows, 2-D context, text, volumes) and the interactor styles.
#include <vtkRenderingContext2DModule.h>
#include <vtkRenderingCoreModule.h>
#include <vtkRenderingVolumeModule.h>

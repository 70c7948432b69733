#pragma once

#include <vtkScalarBarActor.h>  // for the base class

/// VTK's scalar bar whose title is a vtkMeasuredTextActor: a new title is fitted to its box by
/// measuring it at the sizes VTK tries and rendered once, at the size chosen, when drawn.
/// The layout and pixels are those of VTK's bar.
class vtkOwnScalarBarActor : public vtkScalarBarActor {
public:
  static vtkOwnScalarBarActor* New();
  vtkTypeMacro(vtkOwnScalarBarActor, vtkScalarBarActor);

protected:
  vtkOwnScalarBarActor();
  ~vtkOwnScalarBarActor() override;

private:
  vtkOwnScalarBarActor(const vtkOwnScalarBarActor&) = delete;
  void operator=(const vtkOwnScalarBarActor&) = delete;
};

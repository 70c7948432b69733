#include "src/VtkExtensions/vtkOwnScalarBarActor.h"

#include <vtkCoordinate.h>
#include <vtkObjectFactory.h>
#include <vtkTextActor.h>
#include <vtkTextProperty.h>

#include "src/VtkExtensions/vtkMeasuredTextActor.h"

vtkStandardNewMacro(vtkOwnScalarBarActor);

vtkOwnScalarBarActor::vtkOwnScalarBarActor() {
  // The title actor takes over what the base set up on its own: placed relative to the bar's
  // position and laid out by the base from then on.
  vtkTextActor* base = TitleActor;
  vtkTextActor* title = vtkMeasuredTextActor::New();
  title->GetPositionCoordinate()->SetCoordinateSystem(base->GetPositionCoordinate()->GetCoordinateSystem());
  title->GetPositionCoordinate()->SetValue(base->GetPositionCoordinate()->GetValue());
  title->GetPositionCoordinate()->SetReferenceCoordinate(base->GetPositionCoordinate()->GetReferenceCoordinate());
  title->GetPosition2Coordinate()->SetValue(base->GetPosition2Coordinate()->GetValue());
  title->SetTextScaleMode(base->GetTextScaleMode());
  title->SetUseBorderAlign(base->GetUseBorderAlign());
  title->SetMinimumSize(base->GetMinimumSize());
  title->SetMaximumLineHeight(base->GetMaximumLineHeight());
  title->SetOrientation(base->GetOrientation());
  title->GetTextProperty()->ShallowCopy(base->GetTextProperty());
  if (base->GetInput() != nullptr) title->SetInput(base->GetInput());
  TitleActor = title;
  base->Delete();
}

vtkOwnScalarBarActor::~vtkOwnScalarBarActor() = default;

/*
 * Turns raster images into things VTK can draw, along three routes. A flat image goes through a
 * colour mapper whose output an image actor shows. Pixels grown into voxels become a surface,
 * whole or selected by a plane, and pixels turned into world points are splatted into a volume or
 * a slice of one. The functions keep no state between calls: the tables, planes and transfer
 * functions are passed in, and the filters made here stay alive through the pipeline connections
 * that use them. Some steps update at once because the next one takes finished data instead of a
 * connection.
 */
#include "src/ViewManager/ViewItems/ViewItemPipelines.h"

#include <vtkActor.h>
#include <vtkAppendPolyData.h>
#include <vtkAlgorithmOutput.h>
#include <vtkCellData.h>
#include <vtkCleanPolyData.h>
#include <vtkClipPolyData.h>
#include <vtkColorTransferFunction.h>
#include <vtkCutter.h>
#include <vtkExtractGeometry.h>
#include <vtkGaussianSplatter.h>
#include <vtkGeometryFilter.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkImageMapToColors.h>
#include <vtkImageWrapPad.h>
#include <vtkLookupTable.h>
#include <vtkMatrix4x4.h>
#include <vtkMultiThreader.h>
#include <vtkPiecewiseFunction.h>
#include <vtkPlane.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkSmartVolumeMapper.h>
#include <vtkThresholdPoints.h>
#include <vtkTransform.h>
#include <vtkTransformFilter.h>
#include <vtkTransformPolyDataFilter.h>
#include <vtkVolume.h>
#include <vtkVolumeProperty.h>

#include <algorithm>

#include "src/ViewManager/ViewItems/DenoisingFilter.h"
#include "src/ViewManager/ViewItems/vtkPartedImageMapToColors.h"
#include "src/VtkExtensions/vtkExtendedImageData.h"

void ViewItemPipelines::setTransparentEntry(vtkLookupTable* table, vtkIdType index) {
  table->SetTableValue(index, 128.0 / 255.0, 128.0 / 255.0, 128.0 / 255.0, 0.0);
}

// Entry i stands for lo + (i - 1) * step, so entry 1 is lo itself. With lo 0, hi 255 and step 1,
// entry 256 is 255, and entry 257 would be 256 but is held at 255. The table's range is not set
// here; the caller has to choose one that matches these entries.
void ViewItemPipelines::fillRamp(vtkLookupTable* table, vtkColorTransferFunction* colors,
                                 vtkPiecewiseFunction* opacities, double lo, double hi, double step) {
  table->SetNumberOfTableValues(258);
  setTransparentEntry(table, 0);
  double rgb[3];
  for (vtkIdType i = 1; i < 258; ++i) {
    const double x = std::min(lo + static_cast<double>(i - 1) * step, hi);
    colors->GetColor(x, rgb);
    table->SetTableValue(i, rgb[0], rgb[1], rgb[2], opacities->GetValue(x));
  }
}

vtkSmartPointer<vtkImageMapToColors> ViewItemPipelines::colorMapper(vtkImageData* values, vtkLookupTable* table,
                                                                    vtkImageMapToColors* reuse) {
  // The cast gives null for no mapper and for one of another class alike, so a plain
  // vtkImageMapToColors passed as reuse is left alone and a new mapper takes its place.
  vtkSmartPointer<vtkImageMapToColors> mapper = vtkPartedImageMapToColors::SafeDownCast(reuse);
  if (!mapper) mapper = vtkSmartPointer<vtkPartedImageMapToColors>::New();
  mapper->SetInputData(values);
  mapper->SetLookupTable(table);
  // From here on the workers pay: 10^6 values map in half the time on them, 10^5 as fast alone.
  // Below, the mapping goes in parts on the program's kept threads, which wake sooner.
  constexpr vtkIdType threadedValues = vtkIdType{1} << 18;
  if (values == nullptr) return mapper;
  // Both branches set both switches, since a reused mapper still carries those of its previous
  // image. A 512 x 512 image has exactly 2^18 points and takes the threaded branch.
  if (values->GetNumberOfPoints() < threadedValues) {
    mapper->SetEnableSMP(false);
    mapper->SetNumberOfThreads(1);
  } else {
    // What a new mapper starts with.
    mapper->SetEnableSMP(vtkThreadedImageAlgorithm::GetGlobalDefaultEnableSMP());
    mapper->SetNumberOfThreads(vtkMultiThreader::GetGlobalDefaultNumberOfThreads());
  }
  return mapper;
}

// With kernel 1 the caller gets the very object it passed in, so writing to the result changes the
// input. Otherwise fillHoles must come first: it is what hands the image to the filter, and smooth
// takes no input of its own.
vtkSmartPointer<vtkImageData> ViewItemPipelines::denoised(vtkImageData* image, int kernel, double background) {
  if (kernel == 1) return image;
  DenoisingFilter filter(kernel, kernel, 1, background);
  filter.fillHoles(image);
  return filter.smooth();
}

vtkSmartPointer<vtkImageActor> ViewItemPipelines::imageActor(vtkImageMapToColors* filter, vtkExtendedImageData* image,
                                                             bool interpolate, vtkImageActor* reuse) {
  vtkSmartPointer<vtkImageActor> actor = reuse;
  if (actor) {
    // Position and origin enter the actor's matrix together with the user matrix, so an offset
    // left from earlier use would shift the new image.
    actor->SetPosition(0, 0, 0);
    actor->SetOrigin(0, 0, 0);
  } else {
    actor = vtkSmartPointer<vtkImageActor>::New();
  }
  // This passes the output object, not a connection: drawing the actor does not run the filter, so
  // the filter has to be updated separately whenever its values or table change.
  actor->SetInputData(filter->GetOutput());
  actor->SetInterpolate(interpolate);
  actor->SetUserMatrix(image->GetMatrix());
  return actor;
}

vtkSmartPointer<vtkPolyDataMapper> ViewItemPipelines::scalarMapper(vtkAlgorithmOutput* input, vtkLookupTable* table,
                                                                   bool cellScalars) {
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputConnection(input);
  // The scalar mode is named outright because the cells from voxelCells carry point scalars too,
  // the padded ones, and VTK's default mode would prefer those to the cell values.
  if (cellScalars) {
    mapper->SetScalarModeToUseCellData();
  } else {
    mapper->SetScalarModeToUsePointData();
  }
  mapper->ScalarVisibilityOn();
  mapper->SetLookupTable(table);
  // The mapper's own scalar range is ignored, so a new range on the table recolours the actor
  // without touching the mapper.
  mapper->UseLookupTableScalarRangeOn();
  return mapper;
}

// A cell needs a point on either side, so each axis is padded by one point. A 4 x 3 x 1 image
// becomes 5 x 4 x 2 points, which bound 12 cells, one for each of its 12 values.
vtkSmartPointer<vtkTransformFilter> ViewItemPipelines::voxelCells(vtkExtendedImageData* image, vtkImageData* values) {
  int extent[6];
  values->GetExtent(extent);
  auto pad = vtkSmartPointer<vtkImageWrapPad>::New();
  pad->SetInputData(values);
  pad->SetOutputWholeExtent(extent[0], extent[1] + 1, extent[2], extent[3] + 1, extent[4], extent[5] + 1);
  pad->Update();
  auto cells = vtkSmartPointer<vtkImageData>::New();
  cells->ShallowCopy(pad->GetOutput());
  // Moves the corners half a pixel back, so that at unit spacing the cell of pixel 0 runs from
  // -0.5 to 0.5. The shallow copy has an origin of its own, which leaves the padding filter's
  // output as it was.
  cells->SetOrigin(-0.5, -0.5, -0.5);
  // Cells and points are both numbered with x fastest, so the pixel array serves as cell scalars
  // unchanged. It is shared with the input, not copied.
  cells->GetCellData()->SetScalars(values->GetPointData()->GetScalars());

  auto transform = vtkSmartPointer<vtkTransformFilter>::New();
  transform->SetInputData(cells);
  transform->SetTransform(image->GetTransform());
  return transform;
}

ViewItemPipelines::Surface ViewItemPipelines::surface(vtkAlgorithmOutput* cells, int clipMode, vtkPlane* plane,
                                                      vtkLookupTable* table) {
  auto geometry = vtkSmartPointer<vtkGeometryFilter>::New();
  geometry->MergingOn();
  // Cells are taken or left whole, so a clipped surface keeps its voxel steps. Mode 1 keeps the
  // cells entirely on the side the plane's normal points to, and drops those the plane crosses.
  if (clipMode == 1 || clipMode == 2) {
    auto extract = vtkSmartPointer<vtkExtractGeometry>::New();
    extract->SetInputConnection(cells);
    extract->SetImplicitFunction(plane);
    extract->SetExtractInside(clipMode == 2);
    if (clipMode == 2) {
      // The first switch lets crossed cells in, the second then leaves out those that are not
      // crossed.
      extract->ExtractBoundaryCellsOn();
      extract->ExtractOnlyBoundaryCellsOn();
    }
    geometry->SetInputConnection(extract->GetOutputPort());
  } else {
    geometry->SetInputConnection(cells);
  }
  Surface result{vtkSmartPointer<vtkActor>::New(), scalarMapper(geometry->GetOutputPort(), table, true)};
  result.mapper->Update();
  result.actor->SetMapper(result.mapper);
  result.actor->GetProperty()->BackfaceCullingOff();
  result.actor->GetProperty()->FrontfaceCullingOff();
  return result;
}

vtkSmartPointer<vtkAppendPolyData> ViewItemPipelines::worldPoints(
    const std::vector<vtkSmartPointer<vtkExtendedImageData>>& images, int kernel, double lo, double hi,
    double& unitDistance) {
  unitDistance = 0;
  if (images.empty()) return nullptr;
  auto append = vtkSmartPointer<vtkAppendPolyData>::New();
  for (const auto& image : images) {
    auto geometry = vtkSmartPointer<vtkGeometryFilter>::New();
    geometry->SetInputData(denoised(image, kernel, lo));
    // The pixel for 0.1 holds 0.1f, slightly more than the double 0.1, and would miss an upper
    // bound of 0.1 that was not narrowed likewise.
    auto points = vtkSmartPointer<vtkThresholdPoints>::New();
    points->SetInputConnection(geometry->GetOutputPort());
    // The bounds as the single-precision images hold them, so that neither end is lost.
    points->ThresholdBetween(static_cast<float>(lo), static_cast<float>(hi));
    auto transform = vtkSmartPointer<vtkTransformPolyDataFilter>::New();
    transform->SetInputConnection(points->GetOutputPort());
    transform->SetTransform(image->GetTransform());
    // AddInputData takes the data object and not the filter, so the points must be computed now.
    // Later changes to an image do not reach the appended points.
    transform->Update();
    append->AddInputData(transform->GetOutput());
    unitDistance = std::max(unitDistance, image->GetMatrix()->GetElement(0, 0));
  }
  return append;
}

// Modes 1 and 2 differ in where the plane acts: 1 clips the points before splatting, 2 cuts the
// finished grid. The table serves the slice alone; the colours, opacities and unit distance serve
// the volume alone.
ViewItemPipelines::Volume ViewItemPipelines::splatVolume(vtkAlgorithmOutput* points, double lo, double hi,
                                                         int clipMode, vtkPlane* plane,
                                                         vtkColorTransferFunction* colors,
                                                         vtkPiecewiseFunction* opacities, double unitDistance,
                                                         vtkLookupTable* table) {
  Volume result;
  auto clean = vtkSmartPointer<vtkCleanPolyData>::New();
  clean->SetInputConnection(points);
  auto splatter = vtkSmartPointer<vtkGaussianSplatter>::New();
  // The radius is a fraction of the longest side of the sampled box: with 50 samples along it,
  // about two grid steps.
  splatter->SetRadius(0.04);
  splatter->SetScaleFactor(1);
  // A splat fades as value * exp(-10 * (r / radius)^2): a value of 100 is about 8 at half the
  // radius. Where splats overlap, the largest result stays.
  splatter->SetExponentFactor(-10);
  splatter->SetSampleDimensions(50, 50, 50);
  splatter->SetAccumulationModeToMax();
  splatter->ScalarWarpingOn();
  splatter->CappingOn();
  // The box's faces and the samples no splat reaches get a value a full range below lo: for lo 10
  // and hi 30 that is -10.
  splatter->SetCapValue(lo - (hi - lo));
  splatter->SetNullValue(lo - (hi - lo));
  if (clipMode == 1) {
    // The bounds have to be read before clipping, and need the cleaned points computed. Left to
    // itself the splatter would fit its grid to the clipped points. A side from 0 to 100 becomes
    // -5 to 105.
    clean->Update();
    double bounds[6];
    clean->GetOutput()->GetBounds(bounds);
    // The volume keeps its size when clipped.
    for (int axis = 0; axis < 3; ++axis) {
      const double margin = 0.05 * (bounds[2 * axis + 1] - bounds[2 * axis]);
      bounds[2 * axis] -= margin;
      bounds[2 * axis + 1] += margin;
    }
    auto clip = vtkSmartPointer<vtkClipPolyData>::New();
    clip->SetInputConnection(clean->GetOutputPort());
    clip->SetClipFunction(plane);
    splatter->SetInputConnection(clip->GetOutputPort());
    splatter->SetModelBounds(bounds);
  } else {
    splatter->SetInputConnection(clean->GetOutputPort());
  }

  if (clipMode == 2) {
    auto cutter = vtkSmartPointer<vtkCutter>::New();
    cutter->SetInputConnection(splatter->GetOutputPort());
    cutter->SetCutFunction(plane);
    // The cutter interpolates the grid's samples onto the slice as point scalars, hence false for
    // cell scalars.
    result.cutMapper = scalarMapper(cutter->GetOutputPort(), table, false);
    result.cutMapper->Update();
    auto actor = vtkSmartPointer<vtkActor>::New();
    actor->SetMapper(result.cutMapper);
    actor->GetProperty()->ShadingOff();
    result.prop = actor;
    return result;
  }
  result.property = vtkSmartPointer<vtkVolumeProperty>::New();
  result.property->SetColor(0, colors);
  result.property->SetScalarOpacity(0, opacities);
  result.property->ShadeOff();
  result.property->SetInterpolationTypeToLinear();
  // The opacities apply to this length of ray through the volume; a larger distance makes the same
  // volume more transparent.
  result.property->SetScalarOpacityUnitDistance(0, unitDistance);
  auto mapper = vtkSmartPointer<vtkSmartVolumeMapper>::New();
  mapper->SetInputConnection(splatter->GetOutputPort());
  mapper->SetBlendModeToComposite();
  // A static switch: it holds for every VTK object in the process, not for this volume alone.
  vtkObject::GlobalWarningDisplayOff();
  auto volume = vtkSmartPointer<vtkVolume>::New();
  volume->SetMapper(mapper);
  volume->SetProperty(result.property);
  volume->Update();
  result.prop = volume;
  return result;
}

#pragma once

#include <vector>

#include <vtkSmartPointer.h>
#include <vtkType.h>  // for vtkIdType

class vtkActor;
class vtkAppendPolyData;
class vtkAlgorithmOutput;
class vtkColorTransferFunction;
class vtkExtendedImageData;
class vtkImageActor;
class vtkImageData;
class vtkImageMapToColors;
class vtkLookupTable;
class vtkPiecewiseFunction;
class vtkPlane;
class vtkPolyDataMapper;
class vtkProp;
class vtkTransformFilter;
class vtkVolumeProperty;

/// The VTK pipelines the image items share: colour-mapped image actors, voxels from pixels,
/// surfaces cut by the clip plane and smooth volumes splatted from points.
class ViewItemPipelines {
public:
  /// A surface actor and the mapper that colours it.
  struct Surface {
    vtkSmartPointer<vtkActor> actor;
    vtkSmartPointer<vtkPolyDataMapper> mapper;
  };
  /// What a volume build made: the prop, and either the volume's property or, when slicing,
  /// the mapper of the cut.
  struct Volume {
    vtkSmartPointer<vtkProp> prop;
    vtkSmartPointer<vtkVolumeProperty> property;
    vtkSmartPointer<vtkPolyDataMapper> cutMapper;
  };

  /// Grey and fully transparent: the entry of the pixels without a spot.
  static void setTransparentEntry(vtkLookupTable* table, vtkIdType index);
  /// 258 entries: the transparent entry 0, then the colours and opacities from lo upwards in
  /// steps of `step`, none beyond hi.
  static void fillRamp(vtkLookupTable* table, vtkColorTransferFunction* colors, vtkPiecewiseFunction* opacities,
                       double lo, double hi, double step);
  /// Maps the values through the table into colours (on its first update). An image of fewer
  /// than 2^18 values is mapped on the calling thread: waking VTK's worker threads for it
  /// costs as much as the mapping saves, and they go on spinning for the GUI thread's CPU.
  /// `reuse`, when given, maps the new values instead of a new mapper: its output, the
  /// image its actors show, stays the same object and keeps its colours' memory. Without values,
  /// a mapper made ahead of them.
  static vtkSmartPointer<vtkImageMapToColors> colorMapper(vtkImageData* values, vtkLookupTable* table,
                                                          vtkImageMapToColors* reuse = nullptr);
  /// The image itself, or its median-denoised copy when the kernel is larger than 1.
  static vtkSmartPointer<vtkImageData> denoised(vtkImageData* image, int kernel, double background);
  /// An image actor over the filter's output at the pixel-to-world matrix of the image: `reuse`
  /// set up as a new one (no offset), or a new actor.
  static vtkSmartPointer<vtkImageActor> imageActor(vtkImageMapToColors* filter, vtkExtendedImageData* image,
                                                   bool interpolate, vtkImageActor* reuse = nullptr);
  /// Colours by cell or point scalars through the table over the table's own range.
  static vtkSmartPointer<vtkPolyDataMapper> scalarMapper(vtkAlgorithmOutput* input, vtkLookupTable* table,
                                                         bool cellScalars);
  /// One cell per pixel of the values, centred on the pixel, carried into the world by the
  /// image's transform (the values may be a denoised copy without a matrix of its own).
  static vtkSmartPointer<vtkTransformFilter> voxelCells(vtkExtendedImageData* image, vtkImageData* values);
  /// The outer faces of the cells: all of them (clip mode 0), those beyond the plane (1) or the
  /// layer the plane cuts (2); the mapper is updated, the actor culls no face.
  static Surface surface(vtkAlgorithmOutput* cells, int clipMode, vtkPlane* plane, vtkLookupTable* table);
  /// The pixels of every image (denoised with the kernel, background lo) whose values lie in
  /// [lo, hi], as points in the world; null without images. unitDistance becomes the largest
  /// x scale of the images' matrices.
  static vtkSmartPointer<vtkAppendPolyData> worldPoints(const std::vector<vtkSmartPointer<vtkExtendedImageData>>& images,
                                                        int kernel, double lo, double hi, double& unitDistance);
  /// A smooth volume over the points with their values in [lo, hi]: splatted on a 50³ grid,
  /// clipped (clip mode 1, keeping the unclipped size) or cut by the plane (clip mode 2, a
  /// coloured slice instead of a volume). unitDistance is the scalar opacity unit distance.
  static Volume splatVolume(vtkAlgorithmOutput* points, double lo, double hi, int clipMode, vtkPlane* plane,
                            vtkColorTransferFunction* colors, vtkPiecewiseFunction* opacities, double unitDistance,
                            vtkLookupTable* table);
};

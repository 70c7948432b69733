/*
 * Builds a picture of the item list on the pixel grid of the first optical image and writes it to
 * a file. Saving picks writer and reader by the name's ending, flips the optical image so that its
 * row numbers match its pixel-to-world matrix, and blends one layer per region or image actor over
 * it in list order. Regions are drawn from their polygons, image actors are resampled through
 * their matrices. The layer helpers return null when they have nothing to draw, which the caller
 * skips. The blended picture is flipped back before writing.
 */
#include "src/ViewManager/Views/OverlayScreenshot.h"

#include <QByteArray>
#include <QColor>
#include <QFile>

#include <vtkAlgorithm.h>
#include <vtkImageActor.h>
#include <vtkImageBlend.h>
#include <vtkImageCanvasSource2D.h>
#include <vtkImageData.h>
#include <vtkImageExtractComponents.h>
#include <vtkImageFlip.h>
#include <vtkImageMapToColors.h>
#include <vtkImageMapper3D.h>
#include <vtkImageReslice.h>
#include <vtkJPEGReader.h>
#include <vtkJPEGWriter.h>
#include <vtkLookupTable.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPNGReader.h>
#include <vtkPNGWriter.h>
#include <vtkTIFFReader.h>
#include <vtkTIFFWriter.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "src/Model/TemporaryRegionModel.h"
#include "src/ViewManager/ViewItems/RegionViewItem.h"
#include "src/ViewManager/ViewItems/RegisteredImageViewItem.h"
#include "tavri/ms/PolygonSet.h"

namespace {

// The region's filling shows the picture through: 20 per cent of the colour.
constexpr int overlayScreenshotFillAlpha = 51;

// Mirrors the rows (axis 1) into a new image and leaves the input as it is. The save applies it
// twice, once to the optical image and once to the blended result, so the two cancel out. The
// smart pointer keeps the output alive after the filter is gone.
vtkSmartPointer<vtkImageData> overlayScreenshotFlipped(vtkImageData* image) {
  vtkNew<vtkImageFlip> flip;
  flip->SetFilteredAxis(1);
  flip->SetInputData(image);
  flip->Update();
  vtkSmartPointer<vtkImageData> result = flip->GetOutput();
  return result;
}

// The optical image with its rows counted from the top, as its pixel-to-world matrix counts them.
vtkSmartPointer<vtkImageData> overlayScreenshotBaseLayer(vtkImageData* decoded) {
  // The decoded data itself has its spacing and origin right; the source's announcement has not.
  auto data = vtkSmartPointer<vtkImageData>::New();
  data->ShallowCopy(decoded);
  vtkSmartPointer<vtkImageData> base = overlayScreenshotFlipped(data);
  // A blend's output has as many components as its first input, so on a one-component base the
  // region colours would be lost. Such an image goes through a grey table spanning its own scalar
  // range, lowest value black and highest white, and comes out as RGB.
  if (base->GetNumberOfScalarComponents() != 1) return base;
  vtkNew<vtkLookupTable> grey;
  grey->SetTableRange(base->GetScalarRange());
  grey->SetHueRange(0, 0);
  grey->SetSaturationRange(0, 0);
  grey->SetValueRange(0, 1);
  grey->Build();
  vtkNew<vtkImageMapToColors> map;
  map->SetLookupTable(grey);
  map->SetOutputFormatToRGB();
  map->SetInputData(base);
  map->Update();
  vtkSmartPointer<vtkImageData> result = map->GetOutput();
  return result;
}

// Marks the pixels of row j (from column `first` on) that are inside or on the border of an
// odd number of the polygons, whose vertices are whole pixels: one pass over the edges per
// polygon instead of a point test per pixel.
void overlayScreenshotRow(const std::vector<tavri::ms::PolygonSet::Polygon>& polygons, int j, int first,
                          std::vector<char>& inside) {
  std::fill(inside.begin(), inside.end(), 0);
  // For an empty row this is first − 1, so the clamping below marks nothing.
  const long long last = first + static_cast<long long>(inside.size()) - 1;
  std::vector<char> covered(inside.size());
  std::vector<double> crossings;
  auto mark = [&](long long from, long long to) {
    for (long long i = std::max<long long>(from, first); i <= std::min(to, last); ++i) covered[std::size_t(i - first)] = 1;
  };
  for (const auto& polygon : polygons) {
    std::fill(covered.begin(), covered.end(), 0);
    crossings.clear();
    for (std::size_t k = 0; k < polygon.size(); ++k) {
      const auto& a = polygon[k];
      const auto& b = polygon[(k + 1) % polygon.size()];
      const long long ax = (long long)a.x, ay = (long long)a.y, bx = (long long)b.x, by = (long long)b.y;
      // Skips edges that do not reach this row. Horizontal edges on the row leave the loop in the
      // next step, so the divisions further down never see by == ay.
      if (j < std::min(ay, by) || j > std::max(ay, by)) continue;
      // The border: whole pixels on the edge.
      if (ay == by) {
        mark(std::min(ax, bx), std::max(ax, bx));
        continue;
      }
      // The edge meets row j at x = ax + numerator / (by − ay). From (0,0) to (4,2), row 1 gives 4
      // / 2, so pixel 2 lies on the border and is marked. From (0,0) to (3,2) it gives 3 / 2,
      // which hits no whole pixel and counts only as a crossing at 1.5.
      const long long numerator = (j - ay) * (bx - ax);
      if (numerator % (by - ay) == 0) mark(ax + numerator / (by - ay), ax + numerator / (by - ay));
      // The inside: crossings of the row, each edge counted without its upper end.
      if ((ay <= j && j < by) || (by <= j && j < ay)) crossings.push_back(double(ax) + double(numerator) / double(by - ay));
    }
    std::sort(crossings.begin(), crossings.end());
    // Sorted crossings pair up as entry and exit, and the half-open edges keep their number even,
    // because a vertex passed through counts once. Crossings 1.5 and 4 mark pixels 2 to 3; pixel 4
    // was already marked as border.
    for (std::size_t c = 0; c + 1 < crossings.size(); c += 2)
      mark((long long)std::ceil(crossings[c]), (long long)std::ceil(crossings[c + 1]) - 1);
    // Exclusive or across the polygons makes a polygon within another a hole: its pixels, border
    // included, are covered twice and end up 0.
    for (std::size_t i = 0; i < inside.size(); ++i) inside[i] ^= covered[i];
  }
}

vtkSmartPointer<vtkImageData> overlayScreenshotRegionLayer(const RegionViewItem& item, vtkImageData* base,
                                                           vtkMatrix4x4* pixelToWorld) {
  const tavri::ms::PolygonSet& outline = item.getRegionModel()->getPolygons();
  if (outline.empty() || !base || !pixelToWorld) return nullptr;
  int extent[6];
  base->GetExtent(extent);
  vtkNew<vtkImageCanvasSource2D> canvas;
  canvas->SetScalarTypeToUnsignedChar();
  canvas->SetNumberOfScalarComponents(4);
  canvas->SetExtent(extent);
  // Alpha 0 is what counts here: pixels not drawn over later leave the picture below unchanged.
  canvas->SetDrawColor(255, 0, 255, 0);
  canvas->FillBox(extent[0], extent[1], extent[2], extent[3]);

  vtkNew<vtkMatrix4x4> worldToPixel;
  // The outline is in world coordinates; the inverse takes it to columns and rows of the flipped
  // base. The result is not divided by its fourth component, so the matrix has to be affine.
  vtkMatrix4x4::Invert(pixelToWorld, worldToPixel);
  tavri::ms::PolygonSet pixels;
  for (const auto& polygon : outline.getPolygons()) {
    tavri::ms::PolygonSet::Polygon mapped;
    for (const auto& vertex : polygon) {
      const double world[4] = {vertex.x, vertex.y, 0, 1};
      double pixel[4];
      worldToPixel->MultiplyPoint(world, pixel);
      // The row filling needs whole-number vertices, since it tests edges in integer arithmetic.
      // Truncation goes towards zero: 12.9 becomes 12 and −0.5 becomes 0.
      mapped.push_back({std::trunc(pixel[0]), std::trunc(pixel[1])});
    }
    pixels.addPolygon(mapped);
  }

  const QColor colour = item.getRegionModel()->getColor();
  if (item.isInnerVisible()) {
    canvas->SetDrawColor(colour.red(), colour.green(), colour.blue(), overlayScreenshotFillAlpha);
    const auto box = pixels.getBoundingBox();
    // Only rows shared by the region's box and the picture are visited; a region entirely above or
    // below leaves the loop empty.
    const int jFrom = std::max(extent[2], int(box.y));
    const int jTo = std::min(extent[3], int(box.y + box.height));
    // One flag per picture column, with index 0 standing for column extent[0]; the buffer is
    // reused for each row.
    std::vector<char> inside(std::size_t(std::max(0, extent[1] - extent[0] + 1)));
    for (int j = jFrom; j <= jTo; ++j) {
      overlayScreenshotRow(pixels.getPolygons(), j, extent[0], inside);
      // Whole runs at once: a picture may have many million pixels.
      for (std::size_t i = 0; i < inside.size();) {
        if (!inside[i]) {
          ++i;
          continue;
        }
        std::size_t end = i;
        while (end + 1 < inside.size() && inside[end + 1]) ++end;
        canvas->FillBox(extent[0] + int(i), extent[0] + int(end), j, j);
        i = end + 1;
      }
    }
  }
  // Drawn after the filling because the canvas overwrites pixels instead of blending them, so the
  // border stays opaque.
  if (item.isBorderVisible()) {
    canvas->SetDrawColor(colour.red(), colour.green(), colour.blue(), 255);
    for (const auto& polygon : pixels.getPolygons()) {
      for (std::size_t k = 0; k < polygon.size(); ++k) {
        const auto& from = polygon[k];
        const auto& to = polygon[(k + 1) % polygon.size()];
        canvas->DrawSegment(int(from.x), int(from.y), int(to.x), int(to.y));
      }
    }
  }
  canvas->Update();
  auto layer = vtkSmartPointer<vtkImageData>::New();
  layer->DeepCopy(canvas->GetOutput());
  return layer;
}

// The actor's image resampled on the base grid: each base pixel shows what covers its world point.
vtkSmartPointer<vtkImageData> overlayScreenshotImageLayer(vtkImageActor* actor, vtkImageData* base,
                                                          vtkMatrix4x4* pixelToWorld) {
  if (!actor || !base || !pixelToWorld) return nullptr;
  // The actor's input may not have been computed yet or may be out of date, so its source runs
  // before the data is read.
  if (vtkAlgorithm* producer = actor->GetMapper()->GetInputAlgorithm()) producer->Update();
  vtkImageData* input = actor->GetInput();
  if (!input) return nullptr;
  vtkNew<vtkMatrix4x4> toItem;
  // A new matrix is the identity, so an actor without a user matrix is taken to lie directly in
  // world coordinates.
  if (vtkMatrix4x4* user = actor->GetUserMatrix()) vtkMatrix4x4::Invert(user, toItem);
  vtkNew<vtkMatrix4x4> axes;
  // The right factor applies first: base pixel to world, then world to the actor's own
  // coordinates.
  vtkMatrix4x4::Multiply4x4(toItem, pixelToWorld, axes);

  vtkNew<vtkImageReslice> reslice;
  reslice->SetInputData(input);
  reslice->SetInformationInput(base);
  // With origin 0 and spacing 1 the output coordinates equal the pixel indices, which is what the
  // matrix expects: pixel (10, 20) enters it as (10, 20, 0). The extent still comes from the base,
  // so the layer fits it pixel for pixel.
  reslice->SetOutputOrigin(0, 0, 0);
  reslice->SetOutputSpacing(1, 1, 1);
  reslice->SetResliceAxes(axes);
  if (actor->GetInterpolate())
    reslice->SetInterpolationModeToLinear();
  else
    reslice->SetInterpolationModeToNearestNeighbor();
  reslice->Update();
  auto layer = vtkSmartPointer<vtkImageData>::New();
  layer->DeepCopy(reslice->GetOutput());
  return layer;
}

}  // namespace

// The list must outlive this object. Each save walks it afresh, so later changes to the items show
// in the next picture.
OverlayScreenshot::OverlayScreenshot(const std::vector<std::unique_ptr<AbstractViewItem>>& items) : items_(items) {}

bool OverlayScreenshot::save(const QString& fileName) {
  if (fileName.isEmpty()) return false;
  vtkSmartPointer<vtkImageWriter> writer;
  vtkSmartPointer<vtkImageReader2> reader;
  if (fileName.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive)) {
    writer = vtkSmartPointer<vtkJPEGWriter>::New();
    reader = vtkSmartPointer<vtkJPEGReader>::New();
  } else if (fileName.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
    writer = vtkSmartPointer<vtkPNGWriter>::New();
    reader = vtkSmartPointer<vtkPNGReader>::New();
  } else if (fileName.endsWith(QLatin1String(".tiff"), Qt::CaseInsensitive)) {
    writer = vtkSmartPointer<vtkTIFFWriter>::New();
    reader = vtkSmartPointer<vtkTIFFReader>::New();
  } else {
    // "scan.JPG" gets this far as JPEG, whereas "scan.tif" or "scan.jpeg" is refused here before
    // any image work.
    return false;
  }

  // Cleared so that an earlier save's image is not kept when the list no longer holds one. The
  // first match is used even if that item is hidden.
  base_ = nullptr;
  for (const auto& item : items_) {
    base_ = dynamic_cast<RegisteredImageViewItem*>(item.get());
    if (base_) break;
  }
  if (!base_ || !base_->getImageData()) return false;
  vtkSmartPointer<vtkImageData> base = overlayScreenshotBaseLayer(base_->getImageData());
  vtkMatrix4x4* pixelToWorld = base_->getMatrix();

  vtkNew<vtkImageBlend> blend;
  blend->AddInputData(base);
  for (const auto& item : items_) {
    // Further optical images are left out along with hidden items; the base is already the blend's
    // first input.
    if (dynamic_cast<RegisteredImageViewItem*>(item.get()) || !item->isVisible()) continue;
    if (const auto* region = dynamic_cast<const RegionViewItem*>(item.get())) {
      if (auto layer = overlayScreenshotRegionLayer(*region, base, pixelToWorld)) blend->AddInputData(layer);
      continue;
    }
    for (const auto& prop : item->getProps(AbstractViewItem::STACK).props) {
      // The cast yields null for a prop that is not an image actor, and the helper then returns
      // null, so such props are passed over.
      if (auto layer = overlayScreenshotImageLayer(vtkImageActor::SafeDownCast(prop), base, pixelToWorld))
        blend->AddInputData(layer);
    }
  }
  blend->Update();
  vtkSmartPointer<vtkImageData> result = overlayScreenshotFlipped(blend->GetOutput());
  // JPEG has no alpha channel: the picture's colours only.
  if (vtkJPEGWriter::SafeDownCast(writer) && result->GetNumberOfScalarComponents() == 4) {
    vtkNew<vtkImageExtractComponents> colours;
    colours->SetComponents(0, 1, 2);
    colours->SetInputData(result);
    colours->Update();
    result = colours->GetOutput();
  }

  // The file system's own encoding: any name the user could choose reaches the file.
  const QByteArray file = QFile::encodeName(fileName);
  writer->SetInputData(result);
  writer->SetFileName(file.constData());
  writer->Write();
  // Success is judged by the file on disk: the reader that belongs to the ending must recognise
  // it.
  return reader->CanReadFile(file.constData()) != 0;
}

/*
 * Draws one region in three places: the stack and tile views get an outline actor each and share
 * the coloured fill, the 3-D view gets a contour actor. onRegionChanged is the full path: it
 * rebuilds the 2-D and 3-D props on two threads, then sets colours and visibility and emits
 * imageChanged. Later changes of colour, flags or width touch only lookup tables and actor
 * properties, so no geometry is rebuilt for them. For a preview, each timer tick cuts the dashes
 * anew from the solid lines kept in outline_ and threeDSolid_, so a build has to renew the first
 * and drop the second.
 */
#include "src/ViewManager/ViewItems/RegionViewItem.h"

#include <QTimer>
#include <vtkActor.h>
#include <vtkAppendPolyData.h>
#include <vtkCellArray.h>
#include <vtkContourFilter.h>
#include <vtkIdList.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkImageDilateErode3D.h>
#include <vtkImageMapToColors.h>
#include <vtkImageMathematics.h>
#include <vtkLookupTable.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkPolyDataNormals.h>
#include <vtkProperty.h>
#include <vtkStripper.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <future>
#include <limits>

#include "src/Model/TavriLabModel.h"
#include "src/Model/TemporaryRegionModel.h"
#include "src/ViewManager/ViewItems/ViewItemPipelines.h"
#include "src/ViewManager/ViewItems/buildSpotImages.h"
#include "src/VtkExtensions/vtkExtendedImageData.h"

namespace {

using RegionViewItemPolygon = tavri::ms::PolygonSet::Polygon;

// A four-pixel gap that moves by four pixels per tick; the pattern's bit 0 comes first.
constexpr std::array<int, 4> regionViewItemDashes{0xFFF0, 0x0FFF, 0xF0FF, 0xFF0F};
// The fill of the inner area, whatever the transparency.
constexpr double regionViewItemFillOpacity = 0.2;

// Closed lines at z = 1 over the polygons of at least 3 points, one poly-line each.
void regionViewItemOutline(const std::vector<RegionViewItemPolygon>& polygons, vtkPolyData* data) {
  auto points = vtkSmartPointer<vtkPoints>::New();
  auto lines = vtkSmartPointer<vtkCellArray>::New();
  for (const auto& polygon : polygons) {
    if (polygon.size() < 3) continue;
    lines->InsertNextCell(static_cast<vtkIdType>(polygon.size() + 1));
    // Point ids run on across polygons, so closing the line needs this polygon's own first id.
    // After a triangle with ids 0 to 2, a square becomes the cell 3 4 5 6 3: five ids for four
    // points, which is the size announced above.
    const vtkIdType first = points->GetNumberOfPoints();
    for (const auto& point : polygon) lines->InsertCellPoint(points->InsertNextPoint(point.x, point.y, 1));
    lines->InsertCellPoint(first);
  }
  data->SetPoints(points);
  data->SetLines(lines);
}

// The pieces of the solid lines where the pattern's bit is set, the pattern running along each
// line from its start, bit 0 first; point values are interpolated. One bit covers a 160th of
// the lines' larger extent in x or y, so that the longer side shows ten patterns.
void regionViewItemDash(vtkPolyData* solid, int pattern, vtkPolyData* dashed) {
  auto points = vtkSmartPointer<vtkPoints>::New();
  auto lines = vtkSmartPointer<vtkCellArray>::New();
  auto values = vtkSmartPointer<vtkPointData>::New();
  // InterpolateEdge writes into the arrays set up here, so this has to come first. The 3-D outline
  // needs the values, because its mapper looks the colour up from them.
  values->InterpolateAllocate(solid->GetPointData());
  double bounds[6];
  solid->GetBounds(bounds);
  const double extent = std::max(bounds[1] - bounds[0], bounds[3] - bounds[2]);
  // With an extent of 320 one bit is 2 long and the pattern repeats every 32. Lines without extent
  // fall back to a unit of 1, which keeps the divisions by it valid.
  const double unit = extent > 0 ? extent / 160.0 : 1.0;
  // Point ids of the dash in progress. They are carried from one segment into the next, so a dash
  // that goes round a corner stays one poly-line through the corner point.
  std::vector<vtkIdType> run;
  const auto flush = [&] {
    if (run.size() >= 2) lines->InsertNextCell(static_cast<vtkIdType>(run.size()), run.data());
    run.clear();
  };
  vtkNew<vtkIdList> ids;
  auto* solidLines = solid->GetLines();
  for (solidLines->InitTraversal(); solidLines->GetNextCell(ids) != 0;) {
    double travelled = 0;
    for (vtkIdType i = 0; i + 1 < ids->GetNumberOfIds(); ++i) {
      const vtkIdType from = ids->GetId(i);
      const vtkIdType to = ids->GetId(i + 1);
      double a[3];
      double b[3];
      solid->GetPoint(from, a);
      solid->GetPoint(to, b);
      const double length = std::sqrt(vtkMath::Distance2BetweenPoints(a, b));
      const auto at = [&](double s) {
        const double f = length > 0 ? s / length : 0;
        const vtkIdType id =
            points->InsertNextPoint(a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]), a[2] + f * (b[2] - a[2]));
        values->InterpolateEdge(solid->GetPointData(), id, from, to, f);
        return id;
      };
      double s = 0;
      while (s < length) {
        // The bit is counted from the start of the line, over all its segments. With unit 2,
        // travelled 5 and s 0 it is bit 2, and the piece ends at 3 * 2 - 5 = 1 or at the segment's
        // end. The 1e-9 lifts a quotient that rounding left just below a whole number; without it
        // the finished bit would come up again with a piece of almost no length, and the loop
        // could stop advancing.
        const auto bit = static_cast<long long>(std::floor((travelled + s) / unit + 1e-9));
        const double end = std::min(length, static_cast<double>(bit + 1) * unit - travelled);
        if (((pattern >> (bit % 16)) & 1) != 0) {
          if (run.empty()) run.push_back(at(s));
          run.push_back(at(end));
        } else {
          flush();
        }
        s = end;
      }
      travelled += length;
    }
    // A dash ends with its line; otherwise it would be joined to the first dash of the next
    // polygon.
    flush();
  }
  dashed->Initialize();
  dashed->SetPoints(points);
  dashed->SetLines(lines);
  dashed->GetPointData()->ShallowCopy(values);
}

}  // namespace

// The region is used but not owned, and must not be null. threeDOutline_ exists from here on,
// while the two flat outlines stay null until the first build2D, so code that walks all three
// tests for that first.
RegionViewItem::RegionViewItem(TemporaryRegionModel* region, bool threeDEnabled, bool preview, TavriLabModel* model,
                               QObject* parent)
    : AbstractViewItem(model, threeDEnabled, parent),
      dashTimer_(std::make_unique<QTimer>()),
      region_(region),
      outlineTable_(vtkSmartPointer<vtkLookupTable>::New()),
      innerTable_(vtkSmartPointer<vtkLookupTable>::New()),
      threeDOutline_(vtkSmartPointer<vtkActor>::New()),
      preview_(preview) {
  outlineTable_->SetNumberOfTableValues(1);
  innerTable_->SetNumberOfTableValues(2);
  if (preview_) {
    connect(dashTimer_.get(), &QTimer::timeout, this, &RegionViewItem::onTempTimerTimeout);
    dashTimer_->start(100);
  }
  connect(region_, &TemporaryRegionModel::colorChanged, this, &RegionViewItem::onColorChanged);
  connect(region_, &TemporaryRegionModel::regionChanged, this, &RegionViewItem::onRegionChanged);
}

RegionViewItem::~RegionViewItem() = default;

vtkLookupTable* RegionViewItem::getInnerLookupTable() const { return innerTable_; }

void RegionViewItem::update() { onRegionChanged(); }

void RegionViewItem::onRequireUpdate() { update(); }

// Renews the 3-D props alone. The new mapper reads the same outlineTable_, so the colour carries
// over without updateColors. The test for empty props matters here, as this can run before the
// first build or after a null region has emptied the groups.
void RegionViewItem::rebuild3D() {
  build3D();
  setVisible(!stackProps_.props.empty() && (innerVisible_ || borderVisible_ || preview_));
}

void RegionViewItem::onRegionChanged() {
  if (region_->isNull()) {
    stackProps_.props.clear();
    tileProps_.props.clear();
    threeDProps_.props.clear();
    threeDMappers_.clear();
    colorMappers_.clear();
    Q_EMIT imageChanged();
    return;
  }
  // The builds can overlap because they write different members: build2D the flat outlines, their
  // two groups, colorMappers_ and innerTable_, build3D the members of the 3-D outline. Both get()
  // calls have to come before updateColors, which updates the mappers just made; get() also
  // rethrows here what its task threw.
  auto task2D = std::async(std::launch::async, [this] { build2D(); });
  auto task3D = std::async(std::launch::async, [this] { build3D(); });
  task2D.get();
  task3D.get();
  updateColors();
  setVisible(!stackProps_.props.empty() && (innerVisible_ || borderVisible_ || preview_));
  Q_EMIT imageChanged();
}

vtkSmartPointer<vtkActor> RegionViewItem::makeOutlineActor() const {
  auto data = vtkSmartPointer<vtkPolyData>::New();
  regionViewItemOutline(outline_, data);
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  // Each actor has poly data of its own, set directly and not through a pipeline: dashOutlines
  // later overwrites this very object with the dashes.
  mapper->SetInputData(data);
  auto actor = vtkSmartPointer<vtkActor>::New();
  actor->SetMapper(mapper);
  actor->GetProperty()->EdgeVisibilityOn();
  actor->GetProperty()->SetLineWidth(static_cast<float>(lineWidth_));
  return actor;
}

void RegionViewItem::build2D() {
  colorMappers_.clear();
  stackProps_.props.clear();
  tileProps_.props.clear();
  const auto& polygons = region_->getPolygons().getPolygons();
  // A copy of the polygons, since the actors' own data no longer holds the solid lines once a
  // preview has been dashed.
  outline_.assign(polygons.begin(), polygons.end());
  stackOutline_ = makeOutlineActor();
  tileOutline_ = makeOutlineActor();
  stackProps_.add(stackOutline_);
  tileProps_.add(tileOutline_);
  // A preview shows its outline only.
  if (preview_ || model_ == nullptr || !model_->getInitialRegistration()) return;
  // The model's own list: the cache keeps it as it is and knows it again at the next image.
  const auto spots = region_->getSharedSpots();
  const std::vector<double> inside(spots->size(), 1.0);
  for (const auto& image : buildSharedSpotImages(inside, spots, model_->getInitialRegistration(), 0.0)) {
    // Two entries over the range 0 to 1: the value 1.0 of a spot takes entry 1, the fill colour,
    // and values below 0.5 take entry 0, which updateColors keeps fully transparent. Stack and
    // tile actors share one mapper per image, so one update serves both views.
    innerTable_->SetTableRange(0, 1);
    auto mapper = ViewItemPipelines::colorMapper(image, innerTable_);
    mapper->Update();
    stackProps_.add(ViewItemPipelines::imageActor(mapper, image, false));
    tileProps_.add(ViewItemPipelines::imageActor(mapper, image, false));
    colorMappers_.push_back(mapper);
  }
}

void RegionViewItem::build3D() {
  if (!threeDEnabled_) return;
  // Both display modes and all clip modes show the same outline.
  threeDProps_.props.clear();
  threeDMappers_.clear();
  // The joined contour belongs to the previous build. Without this reset the next tick would go on
  // cutting dashes from the old shape.
  threeDSolid_ = nullptr;
  const auto spots = region_->getSharedSpots();
  if (spots->empty() || model_ == nullptr || !model_->getRegistration()) return;
  // All values equal: the background becomes -0.1.
  const auto images = buildSharedSpotImages(std::vector<double>(spots->size(), 0.0), spots, model_->getRegistration(),
                                            std::numeric_limits<double>::lowest());
  if (images.empty()) return;
  auto append = vtkSmartPointer<vtkAppendPolyData>::New();
  for (const auto& image : images) {
    // The region grows by one pixel; the difference is the ring around it.
    auto dilate = vtkSmartPointer<vtkImageDilateErode3D>::New();
    // The kernel is 1 deep, so the region grows within its section only. Pixels of exactly the
    // erode value turn into the dilate value next to a region pixel, so both must match the
    // image's values. The difference is then 0 - 0 = 0 inside, 0 - (-0.1) = 0.1 on the ring and
    // -0.1 - (-0.1) = 0 further out.
    dilate->SetKernelSize(3, 3, 1);
    dilate->SetDilateValue(0.0);
    dilate->SetErodeValue(-0.1);
    dilate->SetInputData(image);
    dilate->Update();
    auto ring = vtkSmartPointer<vtkImageMathematics>::New();
    ring->SetOperationToSubtract();
    ring->SetInput1Data(dilate->GetOutput());
    ring->SetInput2Data(image);
    ring->Update();
    auto contour = vtkSmartPointer<vtkContourFilter>::New();
    contour->SetInputData(ring->GetOutput());
    // The level is the ring's own highest value, about 0.1, read from the data because a level
    // even slightly above it would find no contour.
    contour->SetValue(0, ring->GetOutput()->GetScalarRange()[1]);
    contour->Update();
    // Each section has its own transform, so its contour is moved before the sections are merged
    // into one poly data.
    auto transform = vtkSmartPointer<vtkTransformPolyDataFilter>::New();
    transform->SetInputConnection(contour->GetOutputPort());
    transform->SetTransform(image->GetTransform());
    transform->Update();
    append->AddInputData(transform->GetOutput());
  }
  auto normals = vtkSmartPointer<vtkPolyDataNormals>::New();
  normals->SetInputConnection(append->GetOutputPort());
  normals->SetFeatureAngle(30);
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputConnection(normals->GetOutputPort());
  // The table has a single entry, so every scalar gets the region colour and a colour change needs
  // no new geometry.
  mapper->SetLookupTable(outlineTable_);
  mapper->UseLookupTableScalarRangeOn();
  // The actor is reused by all builds, so a pointer to it stays current, unlike the flat outlines,
  // which build2D replaces.
  threeDOutline_->SetMapper(mapper);
  threeDOutline_->GetProperty()->SetLineWidth(static_cast<float>(lineWidth_));
  threeDProps_.add(threeDOutline_);
  threeDMappers_.push_back(mapper);
}

void RegionViewItem::updateOutlineProperties() {
  // A colour or flag change can arrive before the first build; build2D makes the actors later and
  // updateColors then styles them.
  if (!stackOutline_) return;
  const QColor color = region_->getColor();
  for (vtkActor* actor : {stackOutline_.Get(), tileOutline_.Get()}) {
    actor->GetProperty()->SetLineWidth(static_cast<float>(lineWidth_));
    // Lines take the actor's colour where the edge colour does not reach them.
    actor->GetProperty()->SetEdgeColor(color.redF(), color.greenF(), color.blueF());
    actor->GetProperty()->SetColor(color.redF(), color.greenF(), color.blueF());
  }
  // A hidden border is an invisible outline, not a removed one.
  for (vtkActor* actor : {stackOutline_.Get(), tileOutline_.Get(), threeDOutline_.Get()}) {
    actor->GetProperty()->SetOpacity(borderVisible_ ? 1.0 : 0.0);
    // Comes after the general settings because it overrides them: with a line width of 2 a preview
    // is drawn 4 wide, and a hidden border does not hide it.
    if (preview_) {
      actor->GetProperty()->SetLineWidth(static_cast<float>(2 * lineWidth_));
      actor->GetProperty()->SetOpacity(1.0);
    }
  }
}

// Puts the region's colour into both tables in place; the mappers hold these tables, so they pick
// up the change. A hidden fill keeps its image actors and only gets opacity 0 in entry 1.
void RegionViewItem::updateColors() {
  updateOutlineProperties();
  const QColor color = region_->getColor();
  const double r = color.red() / 255.0;
  const double g = color.green() / 255.0;
  const double b = color.blue() / 255.0;
  outlineTable_->SetTableValue(0, r, g, b, 1.0);
  innerTable_->SetTableValue(0, r, g, b, 0.0);
  innerTable_->SetTableValue(1, r, g, b, innerVisible_ ? regionViewItemFillOpacity : 0.0);
  // The tables feed pipelines, which are brought up to date here. For the 3-D mapper this also
  // computes the contour that the first dash tick reads.
  for (const auto& mapper : threeDMappers_) mapper->Update();
  for (const auto& mapper : colorMappers_) mapper->Update();
  Q_EMIT imageChanged();
}

// Hides the item only when fill and border are both off and it is no preview. With just one of
// them off, that part is made transparent by updateColors, which therefore runs first in both
// setters.
void RegionViewItem::showByFlags() {
  setVisible(innerVisible_ || borderVisible_ || preview_);
  Q_EMIT imageChanged();
}

void RegionViewItem::setInnerVisible(bool b) {
  if (b == innerVisible_) return;
  innerVisible_ = b;
  updateColors();
  showByFlags();
}

void RegionViewItem::setBorderVisible(bool b) {
  if (b == borderVisible_) return;
  borderVisible_ = b;
  updateColors();
  showByFlags();
}

void RegionViewItem::setLineWidth(double lineWidth) {
  // Stored before the test, so that a width set ahead of the first build is used when the actors
  // are made.
  lineWidth_ = lineWidth;
  if (!stackOutline_) return;
  const double width = preview_ ? 2 * lineWidth : lineWidth;
  for (vtkActor* actor : {stackOutline_.Get(), tileOutline_.Get(), threeDOutline_.Get()}) {
    actor->GetProperty()->SetLineWidth(static_cast<float>(width));
  }
  Q_EMIT imageChanged();
}

void RegionViewItem::onColorChanged(QColor) { updateColors(); }

void RegionViewItem::onTransparencyChanged() { updateColors(); }

void RegionViewItem::onVisibilityChanged(bool b) {
  if (b == visible_) return;
  setVisible(b);
  Q_EMIT imageChanged();
}

void RegionViewItem::dashOutlines(int pattern) {
  // No stipple in OpenGL2: the dashes are line pieces of their own, cut from the solid lines.
  for (vtkActor* actor : {stackOutline_.Get(), tileOutline_.Get()}) {
    // The timer starts in the constructor, so ticks can come before the first build.
    if (actor == nullptr) continue;
    auto solid = vtkSmartPointer<vtkPolyData>::New();
    regionViewItemOutline(outline_, solid);
    auto* shown = vtkPolyData::SafeDownCast(actor->GetMapper()->GetInput());
    regionViewItemDash(solid, pattern, shown);
    shown->Modified();
  }
  if (threeDMappers_.empty()) return;
  auto* mapper = threeDMappers_.front().Get();
  if (!threeDSolid_) {
    // The ring's contour comes as separate segments: joined, the pattern runs along the ring.
    auto stripper = vtkSmartPointer<vtkStripper>::New();
    stripper->SetInputData(mapper->GetInput());
    stripper->Update();
    threeDSolid_ = stripper->GetOutput();
    // Fresh poly data cuts the mapper off from the contour pipeline. The dashes are written into
    // it on each tick, and the pipeline can no longer replace them.
    mapper->SetInputData(vtkSmartPointer<vtkPolyData>::New());
  }
  regionViewItemDash(threeDSolid_, pattern, mapper->GetInput());
  mapper->GetInput()->Modified();
}

void RegionViewItem::onTempTimerTimeout() {
  // Four steps make a full cycle. The gap covers bits 0 to 3 at step 0, then 12 to 15, 8 to 11 and
  // 4 to 7, so it travels towards the start of the line. The first tick shows step 1.
  dashStep_ = (dashStep_ + 1) % 4;
  const int pattern = regionViewItemDashes[dashStep_];
  for (vtkActor* actor : {stackOutline_.Get(), tileOutline_.Get(), threeDOutline_.Get()}) {
    if (actor != nullptr) actor->GetProperty()->SetLineStipplePattern(pattern);
  }
  dashOutlines(pattern);
  Q_EMIT imagePropertiesChanged();
}

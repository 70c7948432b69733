/*
 * Holds the VTK props of one view item and moves, shows and measures them as a unit. Text labels
 * are treated apart from the other props: getBounds() only reserves room for them below the rest,
 * and setPosition() places them last, from the bounds of the props it has just moved. The visible
 * flag is kept beside the props' own visibility, and both setters update the two together.
 */
#include "src/ViewManager/ViewItems/PropGroup.h"

#include <vtkImageActor.h>
#include <vtkMatrix4x4.h>
#include <vtkProp.h>
#include <vtkProp3D.h>
#include <vtkRenderer.h>
#include <vtkTextActor3D.h>

#include <algorithm>
#include <limits>

namespace {

double propGroupHeight(vtkProp* prop) {
  const double* bounds = prop->GetBounds();
  return bounds == nullptr ? 0.0 : bounds[3] - bounds[2];
}

}  // namespace

PropGroup::PropGroup() = default;
PropGroup::~PropGroup() = default;
// A copy shares the props, so moving or hiding them through one group shows in the other.
PropGroup::PropGroup(const PropGroup&) = default;
PropGroup& PropGroup::operator=(const PropGroup&) = default;

void PropGroup::add(const vtkSmartPointer<vtkProp>& prop) { props.push_back(prop); }

void PropGroup::addTo(vtkRenderer* renderer) const {
  for (const auto& prop : props) renderer->AddActor(prop);
}

std::array<double, 6> PropGroup::getBounds() const {
  constexpr double most = std::numeric_limits<double>::max();
  constexpr double least = std::numeric_limits<double>::lowest();
  // Starts inverted, so the first valid prop sets both ends; a group without one returns inverted
  // bounds.
  std::array<double, 6> result{most, least, most, least, most, least};
  double textHeight = 0;
  for (const auto& prop : props) {
    if (vtkTextActor3D::SafeDownCast(prop) != nullptr) {
      textHeight = propGroupHeight(prop);
      continue;
    }
    const double* bounds = prop->GetBounds();
    if (bounds == nullptr) continue;
    for (int axis = 0; axis < 3; ++axis) {
      // VTK marks unset bounds with a lower end above the upper; merging them would stretch the
      // result towards false values.
      if (bounds[2 * axis + 1] - bounds[2 * axis] < 0) continue;
      result[2 * axis] = std::min(result[2 * axis], bounds[2 * axis]);
      result[2 * axis + 1] = std::max(result[2 * axis + 1], bounds[2 * axis + 1]);
    }
  }
  // Images spanning y 0 to 100 with a label 10 high give -11 to 100. With several labels the last
  // one's height counts.
  result[2] -= 1.1 * textHeight;
  return result;
}

int PropGroup::countVisible() const {
  return static_cast<int>(
      std::count_if(props.begin(), props.end(), [](const auto& prop) { return prop->GetVisibility() != 0; }));
}

bool PropGroup::contains(const vtkProp* prop) const {
  return std::any_of(props.begin(), props.end(), [prop](const auto& held) { return held.Get() == prop; });
}

void PropGroup::setInterpolate(bool interpolate) {
  for (const auto& prop : props) {
    if (auto* actor = vtkImageActor::SafeDownCast(prop)) actor->SetInterpolate(interpolate);
  }
}

void PropGroup::setPosition(double x, double y, double z, bool imageActorPosition) {
  std::vector<vtkTextActor3D*> labels;
  for (const auto& prop : props) {
    if (auto* label = vtkTextActor3D::SafeDownCast(prop)) {
      labels.push_back(label);
      continue;
    }
    auto* image = vtkImageActor::SafeDownCast(prop);
    if (image != nullptr && !imageActorPosition) {
      // The origin records the offset applied so far (the items neither rotate nor scale their
      // actors), so a move shifts the user matrix by the difference only.
      auto matrix = vtkSmartPointer<vtkMatrix4x4>::New();
      if (image->GetUserMatrix() != nullptr) matrix->DeepCopy(image->GetUserMatrix());
      const double* origin = image->GetOrigin();
      matrix->SetElement(0, 3, matrix->GetElement(0, 3) + x - origin[0]);
      matrix->SetElement(1, 3, matrix->GetElement(1, 3) + y - origin[1]);
      matrix->SetElement(2, 3, matrix->GetElement(2, 3) + z - origin[2]);
      // Set only after the matrix took the difference from the old origin: moving from 5 to 8 adds
      // 3, and repeating the call adds 0.
      image->SetOrigin(x, y, z);
      image->SetUserMatrix(matrix);
      image->Modified();
    } else if (auto* prop3D = vtkProp3D::SafeDownCast(prop)) {
      prop3D->SetPosition(x, y, z);
    }
  }
  if (labels.empty()) return;
  const auto bounds = getBounds();
  for (auto* label : labels) {
    // A label's origin is the point of its text that goes to the anchor; VTK adds the origin to
    // the position, so the position leaves it out.
    const double* origin = label->GetOrigin();
    // Adding 1.1 heights undoes the room getBounds() reserved (-11 + 11 = 0), so the anchor is the
    // lower left corner of the other props.
    label->SetPosition(bounds[0] - origin[0], bounds[2] + 1.1 * propGroupHeight(label) - origin[1], -origin[2]);
  }
}

void PropGroup::setVisibilities(std::vector<bool> bits) {
  // On a count mismatch the props keep their own visibility; only the flag drops.
  if (bits.empty() || bits.size() != props.size()) {
    visible = false;
    return;
  }
  for (std::size_t i = 0; i < bits.size(); ++i) props[i]->SetVisibility(bits[i]);
  visible = std::find(bits.begin(), bits.end(), true) != bits.end();
}

void PropGroup::setVisible(bool value) {
  visible = value;
  // Overwrites any per-prop choice made by setVisibilities().
  for (const auto& prop : props) prop->SetVisibility(value);
}

/*
 * Adds an owned picture source to Element, passes it an empty child list and accordingly reports
 * no children.
 */
#include "tavri/ms/reporting/Image.h"

#include <stdexcept>
#include <utility>

namespace tavri::ms::reporting {

Image::Image(std::string title, std::string description, std::unique_ptr<ImageSource> source)
    : Element(std::move(title), std::move(description), {}), source_(std::move(source)) {
  // getSource dereferences the pointer unchecked and relies on this test.
  if (!source_) throw std::invalid_argument("A report image needs an image source");
}

std::string Image::getClassName() const { return "Image"; }

bool Image::hasChildren() const { return false; }

}  // namespace tavri::ms::reporting

/*
 * Stores a report node's texts and takes ownership of its children; hasChildren follows from the
 * child list unless a subclass overrides it.
 */
#include "tavri/ms/reporting/Element.h"

#include <utility>

namespace tavri::ms::reporting {

Element::Element(std::string title, std::string description, std::vector<std::unique_ptr<Element>> children)
    : title_(std::move(title)), description_(std::move(description)), children_(std::move(children)) {}

Element::~Element() = default;

bool Element::hasChildren() const { return !children_.empty(); }

}  // namespace tavri::ms::reporting

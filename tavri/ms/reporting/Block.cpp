/*
 * Adds only a kind name to Element, which HTMLReporter compares to choose a section's markup and
 * nesting.
 */
#include "tavri/ms/reporting/Block.h"

#include <utility>

namespace tavri::ms::reporting {

Block::Block(std::string title, std::string description, std::vector<std::unique_ptr<Element>> children)
    : Element(std::move(title), std::move(description), std::move(children)) {}

std::string Block::getClassName() const { return "Block"; }

}  // namespace tavri::ms::reporting

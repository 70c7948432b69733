#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/reporting/Element.h"

namespace tavri::ms::reporting {

/// A section of a report: a heading, a description and its elements.
class Block : public Element {
public:
  Block(std::string title, std::string description, std::vector<std::unique_ptr<Element>> children = {});
  std::string getClassName() const override;
};

}  // namespace tavri::ms::reporting

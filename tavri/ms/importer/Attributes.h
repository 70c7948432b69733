#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tavri::ms::io {
class AttributeRegionImport;
}

namespace tavri::ms::importer {

/// The attribute definitions a source brings along; this base holds none.
class Attributes {
public:
  virtual ~Attributes();
  virtual bool isEmpty() const;
  virtual std::uint64_t size() const;
  virtual std::vector<std::shared_ptr<io::AttributeRegionImport>> getAttributes() const;
};

}  // namespace tavri::ms::importer

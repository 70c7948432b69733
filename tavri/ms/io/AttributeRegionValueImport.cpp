/*
 * Ties an attribute name to a value that must not be null, since getValueType dereferences it.
 */
#include "tavri/ms/io/AttributeRegionValueImport.h"

#include <utility>

#include "tavri/Assert.h"

namespace tavri::ms::io {

AttributeRegionValueImport::AttributeRegionValueImport(std::string name, AttributeValuePtr value)
    : name_(std::move(name)), value_(std::move(value)) {
  TAVRI_ASSERT_NOT_NULL(value_);
}

}  // namespace tavri::ms::io

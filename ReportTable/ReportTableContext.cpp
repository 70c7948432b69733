/*
 * Takes the four values that have no setter; the other members start empty, or at 3 for the
 * display precision, until their setters are called.
 */
#include "ReportTable/ReportTableContext.h"

#include <utility>

ReportTableContext::ReportTableContext(std::shared_ptr<tavri::ms::IStorage> storage,
                                       const tavri::ms::Quantity& intervalWidth,
                                       std::shared_ptr<tavri::ms::SamplePositions> samplePositions,
                                       ViewAttributeSync* viewAttributeSync)
    : storage_(std::move(storage)),
      intervalWidth_(intervalWidth),
      samplePositions_(std::move(samplePositions)),
      viewAttributeSync_(viewAttributeSync) {}

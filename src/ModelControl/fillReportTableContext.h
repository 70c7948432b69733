#pragma once

#include <memory>

#include "ReportTable/ReportTableContext.h"  // returned by value

namespace tavri::ms {
class Labels;
}
class TavriLabModel;

/// The context of the main window's report tables: the project, the regions, spectra and
/// m/z images the views show (images without any value other than 0 are left out), the
/// normalization, spectra group, display precision and m/z-interval object in use, and the
/// project's region attributes.
ReportTableContext fillReportTableContext(TavriLabModel& model);

/// The context of a segmentation's report: as fillReportTableContext without the m/z-interval
/// object, with the labels and, preselected, the regions named in the labels' "Output" group
/// (values that are no regions are skipped).
ReportTableContext fillSegmentationReportTableContext(TavriLabModel& model,
                                                      const std::shared_ptr<tavri::ms::Labels>& labels);

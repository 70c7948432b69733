/*
 * Carries a chart's visible axis ranges to and from bookmark text. A range set is taken from a
 * chart with of, stored with write, rebuilt with read and put back with applyTo. Writing and
 * parsing use the same classic locale, so the decimal point means the same on both sides.
 */
#include "src/VtkExtensions/Plots/ChartAxisRanges.h"

#include <vtkAxis.h>
#include <vtkChart.h>

#include <locale>
#include <sstream>

#include "src/VtkExtensions/vtkOwnChartXY.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/utils/Logger.h"

namespace {

// The stream's default precision applies, so 1234.5678 is written as 1234.57 and a restored range
// can differ slightly from the saved one.
std::string chartAxisRangesText(double value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

// Only the leading number is taken, so "12.5 7" reads as 12.5.
double chartAxisRangesValue(const tavri::ms::MetaInformation& info, const std::string& key,
                            const tavri::utils::Logger& log) {
  std::istringstream in(info.getValue(key));
  in.imbue(std::locale::classic());
  double value = 0.0;
  if (!(in >> value)) {
    log.warning() << "Unable to read \"" << info.getPath() << key << "\"; 0 is used";
    return 0.0;
  }
  return value;
}

}  // namespace

ChartAxisRanges ChartAxisRanges::of(vtkChart& chart) {
  vtkAxis* x = chart.GetAxis(vtkAxis::BOTTOM);
  vtkAxis* y = chart.GetAxis(vtkAxis::LEFT);
  return {x->GetMinimum(), x->GetMaximum(), y->GetMinimum(), y->GetMaximum()};
}

void ChartAxisRanges::write(tavri::ms::MetaInformation& info, const std::string& group) const {
  info.enterGroup(group);
  info.setValue("xMin", chartAxisRangesText(xMin_));
  info.setValue("xMax", chartAxisRangesText(xMax_));
  info.setValue("yMin", chartAxisRangesText(yMin_));
  info.setValue("yMax", chartAxisRangesText(yMax_));
  info.leaveGroup();
}

ChartAxisRanges ChartAxisRanges::read(tavri::ms::MetaInformation& info, const std::string& group,
                                      const std::string& channel) {
  const tavri::utils::Logger log(channel);
  info.enterGroup(group);
  ChartAxisRanges ranges;
  ranges.xMin_ = chartAxisRangesValue(info, "xMin", log);
  ranges.xMax_ = chartAxisRangesValue(info, "xMax", log);
  ranges.yMin_ = chartAxisRangesValue(info, "yMin", log);
  ranges.yMax_ = chartAxisRangesValue(info, "yMax", log);
  // An unreadable value falls back to 0 instead of ending the read early, so the group is left in
  // that case too.
  info.leaveGroup();
  return ranges;
}

void ChartAxisRanges::applyTo(vtkOwnChartXY& chart) const {
  chart.SetAxesRanges(xMin_, xMax_, yMin_, yMax_);
}

/*
 * Both writers build their whole XML text in memory and hand it to writeExportFile last, so an
 * argument error throws before any file is written. One groups spot names by label into classes;
 * the other numbers the spots as clusters and gives each merge the next number. Names go through
 * XML escaping.
 */
#include "tavri/ms/exporter/writeClustering.h"

#include <algorithm>
#include <limits>
#include <map>
#include <stdexcept>

#include "tavri/ms/exporter/ExportFile.h"
#include "tavri/ms/exporter/NumberText.h"
#include "tavri/utils/XmlEscape.h"

namespace tavri::ms::exporter {

namespace {

constexpr std::uint64_t kWriteClusteringNoLabel = std::numeric_limits<std::uint64_t>::max();
const char* const kWriteClusteringDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

}  // namespace

void writeClustering(const std::vector<std::uint64_t>& labels, const std::vector<std::string>& names,
                     const std::string& path) {
  if (labels.size() != names.size()) {
    throw std::invalid_argument("A clustering needs one name per label");
  }
  // Names by label in a map: a label is a class number, not a size to allocate for.
  std::map<std::uint64_t, std::vector<const std::string*>> classes;
  std::uint64_t largest = 0;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // Letting the marker through would raise largest to the top of the 64-bit range, and the class
    // loop below runs up to largest.
    if (labels[i] == kWriteClusteringNoLabel) continue;
    classes[labels[i]].push_back(&names[i]);
    largest = std::max(largest, labels[i]);
  }

  std::string text = kWriteClusteringDeclaration;
  text += "<KelveraClustering Version=\"0.2\">\r\n";
  std::uint64_t index = 0;
  // Steps through the numbers, not the map's keys, so a gap becomes an empty class: labels 0, 2, 2
  // give Class 1 with Index 1, an empty Class 2, and Class 3 with Index 2 and 3. Without any
  // label, one empty class is written.
  for (std::uint64_t c = 0;; ++c) {
    text += "\t<Class Number=\"" + std::to_string(c + 1) + "\">\r\n";
    const auto members = classes.find(c);
    if (members != classes.end()) {
      for (const std::string* name : members->second) {
        text += "\t\t<Element Index=\"" + std::to_string(++index) + "\" Spot=\"";
        utils::appendEscapedXml(text, *name);
        text += "\"/>\r\n";
      }
    }
    text += "\t</Class>\r\n";
    if (c == largest) break;
  }
  text += "</KelveraClustering>\r\n";
  writeExportFile(withSuffix(path, ".xml"), text);
}

void writeClusteringTree(const math::clustering::MergeList& mergeList, const std::vector<std::string>& names,
                         const std::string& path) {
  // Current cluster number of each position, starting at position + 1.
  std::vector<std::int64_t> clusters(names.size());
  std::string text = kWriteClusteringDeclaration;
  text += "<KelveraClusteringTree Version=\"0.2\">\r\n\t<Singletons>\r\n";
  for (std::size_t p = 0; p < names.size(); ++p) {
    clusters[p] = static_cast<std::int64_t>(p) + 1;
    text += "\t\t<Element ClusterIndex=\"" + std::to_string(p + 1) + "\" Spot=\"";
    utils::appendEscapedXml(text, names[p]);
    text += "\"/>\r\n";
  }
  text += "\t</Singletons>\r\n\t<NewClusters>\r\n";
  std::uint64_t next = names.size() + 1;
  for (const auto& merge : mergeList) {
    // Checked before the positions index clusters.
    if (merge.first >= names.size() || merge.second >= names.size()) {
      throw std::invalid_argument("The merge list refers to a position beyond the " + std::to_string(names.size()) +
                                  " spots");
    }
    text += "\t\t<Element ClusterIndex=\"" + std::to_string(next) + "\">\r\n";
    text += "\t\t\t<Index1>" + std::to_string(clusters[merge.first]) + "</Index1>\r\n";
    text += "\t\t\t<Index2>" + std::to_string(clusters[merge.second]) + "</Index2>\r\n";
    text += "\t\t\t<Distance>" + fixedText(merge.height, 6) + "</Distance>\r\n";
    text += "\t\t</Element>\r\n";
    // Only the first position takes the new number, so a later merge reaches the joined cluster
    // through it. With three names, merge (0, 1) joins clusters 1 and 2 into 4, and a following
    // (0, 2) joins 4 and 3 into 5.
    clusters[merge.first] = static_cast<std::int64_t>(next);
    ++next;
  }
  text += "\t</NewClusters>\r\n</KelveraClusteringTree>\r\n";
  writeExportFile(withSuffix(path, ".xml"), text);
}

}  // namespace tavri::ms::exporter

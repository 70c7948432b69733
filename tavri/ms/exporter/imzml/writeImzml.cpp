/*
 * Exports a source as a pair of streams: first the binary data, then an XML document that
 * describes it. The order is forced, since the document quotes the offsets, identifier and digest
 * that come out of the binary pass. The document is built completely as a DOM tree, one function
 * per section, and serialized at the end, so its memory use grows with the number of spectra.
 * Sections refer to one another by fixed id strings, which must be changed on both sides together.
 * Failures are reported through the callback and a false result, while exceptions of the source
 * pass through.
 */
#include "tavri/ms/exporter/imzml/writeImzml.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "tavri/Callback.h"
#include "tavri/ForwardCallback.h"
#include "tavri/ms/exporter/imzml/IbdLayout.h"
#include "tavri/ms/exporter/imzml/ImzmlTerms.h"
#include "tavri/ms/exporter/imzml/Source.h"
#include "tavri/ms/exporter/imzml/StdStreamFormatTarget.h"
#include "tavri/ms/exporter/imzml/writeIbd.h"
#include "tavri/ms/importer/SecureSaxReader.h"
#include "tavri/ms/importer/imzml/ImzmlValues.h"

namespace tavri::ms::exporter::imzml {

namespace {

using xercesc::DOMDocument;
using xercesc::DOMElement;

// Used twice on the root element, as default namespace and as the first half of the schema
// location; the two must be identical for a validator to match them.
constexpr const char* kImzmlMzmlNamespace = "http://psi.hupo.org/ms/mzml";

// UTF-8 text as Xerces text; ASCII, nearly everything written, without a transcoder.
std::u16string imzmlXml(const std::string& text) {
  std::u16string result;
  result.reserve(text.size());
  for (const char c : text) {
    // The first byte outside ASCII discards what was gathered so far and converts the whole text
    // again from its start, since a multi-byte character cannot be widened byte by byte.
    if (static_cast<unsigned char>(c) >= 0x80) {
      xercesc::TranscodeFromStr transcoded(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "UTF-8");
      return std::u16string(transcoded.str(), transcoded.length());
    }
    result.push_back(static_cast<char16_t>(c));
  }
  return result;
}

// Numbers never take the process locale: integers through std::to_string, doubles through to_chars.
std::string imzmlTruncated(double value) {
  // Cuts towards zero: 2.7 gives "2" and -2.7 gives "-2". Whole numbers must therefore arrive
  // exact, or they drop by one.
  return std::to_string(static_cast<std::int32_t>(std::trunc(value)));
}

// The largest double has 309 digits before the point; with sign, point and six decimals that is
// 317 characters, so the buffer suffices and the error code need not be tested. to_chars adds no
// terminating zero, hence the length from result.ptr.
std::string imzmlFixed6(double value) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
  return std::string(buffer, result.ptr);
}

// Two upper-case digits per byte, high half first: 0xA3 gives "A3". An empty digest gives an empty
// string.
std::string imzmlHexDigest(const std::vector<unsigned char>& digest) {
  static const char* digits = "0123456789ABCDEF";
  std::string hex;
  for (const unsigned char byte : digest) {
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  return hex;
}

// The elements of one document.
class ImzmlDocumentBuilder {
public:
  // Holds only a reference, so the document must outlive the builder.
  explicit ImzmlDocumentBuilder(DOMDocument& document) : document_(document) {}

  // The document owns the new element; the returned pointer is valid until the document is
  // released and must not be deleted. Children are written in the order they are appended.
  DOMElement* element(DOMElement* parent, const char* name) {
    DOMElement* child = document_.createElement(imzmlXml(name).c_str());
    parent->appendChild(child);
    return child;
  }
  // Static, because writeImzml also sets attributes on the root after the builder is gone. The
  // converted strings are temporaries that last until the call returns, and Xerces keeps its own
  // copy.
  static void attribute(DOMElement* element, const char* name, const std::string& value) {
    element->setAttribute(imzmlXml(name).c_str(), imzmlXml(value).c_str());
  }
  // An omitted value leaves the attribute out, whereas an empty string writes value="". The names
  // come from the term table, for the unit as well, so both accessions need an entry there.
  DOMElement* cvParam(DOMElement* parent, const std::string& accession,
                      const std::optional<std::string>& value = std::nullopt,
                      const std::optional<std::string>& unit = std::nullopt) {
    DOMElement* param = element(parent, "cvParam");
    attribute(param, "accession", accession);
    attribute(param, "name", getTermName(accession));
    attribute(param, "cvRef", getCvRef(accession));
    if (unit) {
      attribute(param, "unitCvRef", getCvRef(*unit));
      attribute(param, "unitAccession", *unit);
      attribute(param, "unitName", getTermName(*unit));
    }
    if (value) {
      attribute(param, "value", *value);
    }
    return param;
  }
  DOMElement* userParam(DOMElement* parent, const std::string& name, const std::string& value) {
    DOMElement* param = element(parent, "userParam");
    attribute(param, "name", name);
    attribute(param, "value", value);
    return param;
  }
  // The count is written as given and not checked against the children; the caller must append
  // exactly that many.
  DOMElement* list(DOMElement* parent, const char* name, std::uint64_t count) {
    DOMElement* child = element(parent, name);
    attribute(child, "count", std::to_string(count));
    return child;
  }

private:
  DOMDocument& document_;
};

// The ids here are what getCvRef cuts from the accessions, so each prefix in use needs a row:
// "IMS:1000030" refers to the entry "IMS".
void createCvList(ImzmlDocumentBuilder& b, DOMElement* root) {
  DOMElement* cvList = b.list(root, "cvList", 3);
  const char* cvs[3][4] = {
      {"MS", "Proteomics Standards Initiative Mass Spectrometry Ontology", "3.66.1",
       "http://psidev.cvs.sourceforge.net/*checkout*/psidev/psi/psi-ms/mzML/controlledVocabulary/psi-ms.obo"},
      {"UO", "Unit Ontology", "1.15", "http://obo.cvs.sourceforge.net/*checkout*/obo/obo/ontology/phenotype/unit.obo"},
      {"IMS", "Imaging MS Ontology", "0.9.1", "http://www.maldi-msi.org/download/imzml/imagingMS.obo"}};
  for (const auto& cv : cvs) {
    DOMElement* element = b.element(cvList, "cv");
    b.attribute(element, "id", cv[0]);
    b.attribute(element, "fullName", cv[1]);
    b.attribute(element, "version", cv[2]);
    b.attribute(element, "URI", cv[3]);
  }
}

// Ties the document to its binary file through the identifier and the digest, so it needs the
// layout of a finished writeIbd run.
void createFileDescription(ImzmlDocumentBuilder& b, DOMElement* root, const Source& source, const IbdLayout& layout) {
  DOMElement* description = b.element(root, "fileDescription");
  DOMElement* content = b.element(description, "fileContent");
  importer::imzml::Uuid uuid{};
  std::copy(layout.identifier.begin(), layout.identifier.end(), uuid.begin());
  // The same 16 bytes that open the binary file, turned back into text and put in braces, so that
  // a reader can check that the two files belong together.
  b.cvParam(content, "IMS:1000080", "{" + importer::imzml::uuidToString(uuid) + "}");
  // Must agree with the answer writeIbd got, as that decided whether one m/z array or one per
  // spectrum was written.
  b.cvParam(content, source.isContinuous() ? "IMS:1000030" : "IMS:1000031");
  b.cvParam(content, "IMS:1000090", imzmlHexDigest(layout.digest));
  b.cvParam(content, "MS:1000294");

  DOMElement* files = b.list(description, "sourceFileList", 1);
  DOMElement* file = b.element(files, "sourceFile");
  // Splits the source path at its last separator: "/data/a/run" gives the location "/data/a" and
  // the name "run". A bare file name leaves the location empty.
  const std::filesystem::path path(source.getSourceFileName());
  b.attribute(file, "id", "sourceFile0");
  b.attribute(file, "location", path.parent_path().string());
  b.attribute(file, "name", path.filename().string());
  b.cvParam(file, "MS:1000824");
  b.cvParam(file, "MS:1000568", "");
  b.cvParam(file, "MS:1000560");
}

// Properties common to all spectra are stated once here, and createRun refers to them by the group
// ids "mzArray", "intensities" and "spectrum".
void createReferenceableParamGroupList(ImzmlDocumentBuilder& b, DOMElement* root, const Source& source) {
  DOMElement* groups = b.list(root, "referenceableParamGroupList", 3);
  // The two arrays: kind with its unit, number type; uncompressed, in the binary data file.
  const char* arrays[2][4] = {{"mzArray", "MS:1000514", "MS:1000040", "MS:1000523"},
                              {"intensities", "MS:1000515", "MS:1000131", "MS:1000521"}};
  // The number types must match what writeIbd encodes, 64-bit for m/z and 32-bit for intensities;
  // a change there without one here would make readers misinterpret the bytes.
  for (const auto& array : arrays) {
    DOMElement* group = b.element(groups, "referenceableParamGroup");
    b.attribute(group, "id", array[0]);
    b.cvParam(group, array[1], std::nullopt, std::string(array[2]));
    b.cvParam(group, array[3]);
    b.cvParam(group, "MS:1000576");
    b.cvParam(group, "IMS:1000101", "true");
  }
  DOMElement* spectrum = b.element(groups, "referenceableParamGroup");
  b.attribute(spectrum, "id", "spectrum");
  b.cvParam(spectrum, "MS:1000294");
  b.cvParam(spectrum, source.isCentroid() ? "MS:1000127" : "MS:1000128");
  // Polarity 2 matches neither branch, so the document then says nothing about it.
  if (source.getPolarity() == 0) {
    b.cvParam(spectrum, "MS:1000130");
  } else if (source.getPolarity() == 1) {
    b.cvParam(spectrum, "MS:1000129");
  }
}

void createSoftwareList(ImzmlDocumentBuilder& b, DOMElement* root) {
  DOMElement* software = b.element(b.list(root, "softwareList", 1), "software");
  // createDataProcessingList refers to this id.
  b.attribute(software, "id", "software0");
  b.attribute(software, "version", "1.0.0");
  b.cvParam(software, "MS:1000799");
}

void createScanSettingsList(ImzmlDocumentBuilder& b, DOMElement* root, const Source& source,
                            const IbdLayout& layout) {
  DOMElement* settings = b.element(b.list(root, "scanSettingsList", 1), "scanSettings");
  b.attribute(settings, "id", "scanSettings0");
  // One row per scan pattern code, holding the scan direction, the pattern and the line direction.
  // Code 0 selects top down, meandering and linescan right left.
  static const char* patterns[7][3] = {{"IMS:1000401", "IMS:1000410", "IMS:1000490"},
                                       {"IMS:1000404", "IMS:1000412", "IMS:1000490"},
                                       {"IMS:1000404", "IMS:1000412", "IMS:1000490"},
                                       {"IMS:1000401", "IMS:1000413", "IMS:1000491"},
                                       {"IMS:1000401", "IMS:1000413", "IMS:1000490"},
                                       {"IMS:1000400", "IMS:1000413", "IMS:1000491"},
                                       {"IMS:1000400", "IMS:1000413", "IMS:1000490"}};
  const int pattern = source.getScanPattern();
  // A code outside the table writes none of the three terms instead of reading past the rows.
  if (pattern >= 0 && pattern <= 6) {
    for (const char* term : patterns[pattern]) {
      b.cvParam(settings, term);
    }
  }
  b.cvParam(settings, "IMS:1000480");

  // Without spectra there is no image: its size is written as 0.
  std::int64_t countX = 0;
  std::int64_t countY = 0;
  if (!layout.pixelPositions.empty()) {
    // Start from the opposite ends of the range so that the first pixel replaces all four values.
    std::int64_t minX = std::numeric_limits<std::int32_t>::max();
    std::int64_t maxX = std::numeric_limits<std::int32_t>::min();
    std::int64_t minY = minX;
    std::int64_t maxY = maxX;
    for (const auto& pixel : layout.pixelPositions) {
      // Truncates as createRun does for the written positions, so the image size fits the
      // positions a reader sees.
      const std::int64_t x = static_cast<std::int32_t>(std::trunc(pixel(0)));
      const std::int64_t y = static_cast<std::int32_t>(std::trunc(pixel(1)));
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
    // Both ends count: columns 3 to 7 give 7 - 3 + 1 = 5. The size spans the outermost pixels,
    // whether or not those between them have a spectrum.
    countX = maxX - minX + 1;
    countY = maxY - minY + 1;
  }
  const std::vector<double>& pixelSize = source.getPixelSize();
  // A source that gives fewer than two edge lengths gets 0 for the missing ones.
  const double sizeX = pixelSize.empty() ? 0 : pixelSize[0];
  const double sizeY = pixelSize.size() < 2 ? 0 : pixelSize[1];
  // Cut before multiplying, so that the written dimension equals the written pixel size times the
  // count: 50.8 becomes 50, and five columns give 250. The 64-bit type keeps the product of two
  // 32-bit values from overflowing.
  const std::int64_t truncatedX = static_cast<std::int32_t>(std::trunc(sizeX));
  const std::int64_t truncatedY = static_cast<std::int32_t>(std::trunc(sizeY));
  b.cvParam(settings, "IMS:1000042", std::to_string(countX));
  b.cvParam(settings, "IMS:1000043", std::to_string(countY));
  b.cvParam(settings, "IMS:1000044", std::to_string(truncatedX * countX), "UO:0000017");
  b.cvParam(settings, "IMS:1000045", std::to_string(truncatedY * countY), "UO:0000017");
  b.cvParam(settings, "IMS:1000053", imzmlTruncated(source.getPositionOffset()(0)), "UO:0000017");
  b.cvParam(settings, "IMS:1000054", imzmlTruncated(source.getPositionOffset()(1)), "UO:0000017");
  b.cvParam(settings, "IMS:1000046", std::to_string(truncatedX));
  b.cvParam(settings, "IMS:1000047", std::to_string(truncatedY));
}

// The one flag selects the instrument, analyzer and detector terms together, so they always
// describe the same kind of machine; the ion source is the same for both.
void createInstrumentConfigurationList(ImzmlDocumentBuilder& b, DOMElement* root, const Source& source) {
  const bool ftIcr = source.isFtIcr();
  DOMElement* configuration = b.element(b.list(root, "instrumentConfigurationList", 1), "instrumentConfiguration");
  b.attribute(configuration, "id", "instrumentConfiguration0");
  b.cvParam(configuration, ftIcr ? "MS:1001548" : "MS:1001534");
  DOMElement* components = b.list(configuration, "componentList", 3);
  const char* parts[3][2] = {{"source", "MS:1000075"},
                             {"analyzer", ftIcr ? "MS:1000079" : "MS:1000084"},
                             {"detector", ftIcr ? "MS:1000624" : "MS:1000114"}};
  for (int k = 0; k < 3; ++k) {
    DOMElement* component = b.element(components, parts[k][0]);
    // The order counts from 1, along the path of the ions from source to detector.
    b.attribute(component, "order", std::to_string(k + 1));
    b.cvParam(component, parts[k][1]);
  }
}

void createDataProcessingList(ImzmlDocumentBuilder& b, DOMElement* root) {
  DOMElement* processing = b.element(b.list(root, "dataProcessingList", 1), "dataProcessing");
  b.attribute(processing, "id", "dataProcessing0");
  DOMElement* method = b.element(processing, "processingMethod");
  b.attribute(method, "order", "0");
  // Must equal the id given in createSoftwareList, just as createRun repeats the id of this
  // section.
  b.attribute(method, "softwareRef", "software0");
  b.cvParam(method, "MS:1000544");
  b.cvParam(method, "MS:1000593");
}

// Writes the reference to one block of the binary file. Three 64-bit m/z values right after the
// identifier appear as array length 3, encoded length 24 and offset 16.
void createBinaryDataArray(ImzmlDocumentBuilder& b, DOMElement* list, const char* group, const ExternalArray& array) {
  DOMElement* data = b.element(list, "binaryDataArray");
  // This length describes the inline content, which is empty, as is the binary element below; the
  // real sizes are in the external terms.
  b.attribute(data, "encodedLength", "0");
  b.attribute(b.element(data, "referenceableParamGroupRef"), "ref", group);
  b.cvParam(data, "IMS:1000103", std::to_string(static_cast<std::int64_t>(array.arrayLength)));
  b.cvParam(data, "IMS:1000104", std::to_string(static_cast<std::int64_t>(array.encodedLength)));
  b.cvParam(data, "IMS:1000102", std::to_string(static_cast<std::int64_t>(array.offset)));
  b.element(data, "binary");
}

// Adds one spectrum element per recorded spectrum, reading only the layout and not the source
// again. The ids it refers to are those set by the sections before it.
void createRun(ImzmlDocumentBuilder& b, DOMElement* root, const IbdLayout& layout, Callback& callback) {
  DOMElement* run = b.element(root, "run");
  b.attribute(run, "defaultInstrumentConfigurationRef", "instrumentConfiguration0");
  b.attribute(run, "id", "run0");
  // Taken from the intensity arrays because there is one per spectrum in both modes, while
  // continuous mode has a single m/z array.
  const std::uint64_t n = layout.intensityArrays.size();
  DOMElement* spectra = b.element(run, "spectrumList");
  b.attribute(spectra, "defaultDataProcessingRef", "dataProcessing0");
  b.attribute(spectra, "count", std::to_string(n));
  for (std::uint64_t i = 0; i < n; ++i) {
    DOMElement* spectrum = b.element(spectra, "spectrum");
    b.attribute(spectrum, "defaultArrayLength", "0");
    // Id and index count from 0 in file order; the project's own spot number goes into spotID.
    b.attribute(spectrum, "id", "spectrum=" + std::to_string(i));
    b.attribute(spectrum, "index", std::to_string(i));
    b.attribute(spectrum, "spotID", layout.spotIds[i]);
    b.attribute(b.element(spectrum, "referenceableParamGroupRef"), "ref", "spectrum");
    DOMElement* scanList = b.list(spectrum, "scanList", 1);
    b.cvParam(scanList, "MS:1000571");
    DOMElement* scan = b.element(scanList, "scan");
    b.attribute(scan, "instrumentConfigurationRef", "instrumentConfiguration0");
    // Pixel positions are written as whole numbers, world positions below with six decimals, so
    // the exact place survives next to the grid position.
    b.cvParam(scan, "IMS:1000050", imzmlTruncated(layout.pixelPositions[i](0)));
    b.cvParam(scan, "IMS:1000051", imzmlTruncated(layout.pixelPositions[i](1)));
    b.userParam(scan, "3DPositionX", imzmlFixed6(layout.worldPositions[i](0)));
    b.userParam(scan, "3DPositionY", imzmlFixed6(layout.worldPositions[i](1)));
    b.userParam(scan, "3DPositionZ", imzmlFixed6(layout.worldPositions[i](2)));
    DOMElement* arrays = b.list(spectrum, "binaryDataArrayList", 2);
    // A single m/z array is shared by all spectra. A processed export of one spectrum also takes
    // this branch and gets the same entry, since i is then 0.
    createBinaryDataArray(b, arrays, "mzArray", layout.mzArrays.size() == 1 ? layout.mzArrays[0] : layout.mzArrays[i]);
    createBinaryDataArray(b, arrays, "intensities", layout.intensityArrays[i]);
    if (callback.progress(static_cast<double>(i) * 100 / static_cast<double>(n))) {
      break;
    }
  }
}

// Appends the sections in the sequence the mzML schema prescribes, so the calls cannot be
// reordered freely. The root already exists, as createDocument makes it.
DOMElement* buildDocument(DOMDocument& document, const Source& source, const IbdLayout& layout, Callback& callback) {
  ImzmlDocumentBuilder b(document);
  DOMElement* root = document.getDocumentElement();
  b.attribute(root, "version", "1.1");
  createCvList(b, root);
  createFileDescription(b, root, source, layout);
  createReferenceableParamGroupList(b, root, source);
  createSoftwareList(b, root);
  createScanSettingsList(b, root, source, layout);
  createInstrumentConfigurationList(b, root, source);
  createDataProcessingList(b, root);
  createRun(b, root, layout, callback);
  return root;
}

// Xerces objects are given back through release() and not by delete; one deleter with three
// overloads serves all the smart pointers below.
struct ImzmlDocumentRelease {
  void operator()(xercesc::DOMDocument* document) const { document->release(); }
  void operator()(xercesc::DOMLSSerializer* serializer) const { serializer->release(); }
  void operator()(xercesc::DOMLSOutput* output) const { output->release(); }
};

}  // namespace

// Returns true only after both streams were written and the document stream was flushed without
// failure.
bool writeImzml(const Source& source, std::ostream* documentStream, std::ostream* binaryStream, Callback& callback) {
  // Both streams are tested before the first byte goes out, so a missing document stream does not
  // leave a binary file behind without its document.
  if (binaryStream == nullptr) {
    callback.error("Invalid idb stream");
    return false;
  }
  if (documentStream == nullptr) {
    callback.error("Invalid xml stream");
    return false;
  }
  // Declared outside the block because the document needs it after the forwarding callback has
  // ended.
  IbdLayout layout;
  {
    ForwardCallback forward(callback, 0, 0);
    layout = writeIbd(source, *binaryStream, forward);
  }
  // After a stop or an error the layout has no digest and may lack spectra, so no document is
  // begun.
  if (callback.isCancelled() || callback.hasError()) {
    return false;
  }

  // Has to come before the first use of the DOM and of the transcoder in imzmlXml.
  importer::initializeXerces();
  // Asking for the "LS" feature yields an implementation that can load and save, which the casts
  // to DOMImplementationLS below rely on.
  xercesc::DOMImplementation* implementation =
      xercesc::DOMImplementationRegistry::getDOMImplementation(imzmlXml("LS").c_str());
  // Declared before the serializer and the output, so it is released after them.
  std::unique_ptr<DOMDocument, ImzmlDocumentRelease> document(
      implementation->createDocument(nullptr, imzmlXml("mzML").c_str(), nullptr));
  DOMElement* root = buildDocument(*document, source, layout, callback);
  if (callback.hasError()) {
    return false;
  }
  // The elements are created without a namespace, so the declarations are added as ordinary
  // attributes, once the tree has been built without an error.
  ImzmlDocumentBuilder::attribute(root, "xmlns", kImzmlMzmlNamespace);
  ImzmlDocumentBuilder::attribute(root, "xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
  ImzmlDocumentBuilder::attribute(root, "xsi:schemaLocation",
                                  std::string(kImzmlMzmlNamespace) +
                                      " http://psidev.info/files/ms/mzML/xsd/mzML1.1.0_idx.xsd");

  std::unique_ptr<xercesc::DOMLSSerializer, ImzmlDocumentRelease> serializer(
      static_cast<xercesc::DOMImplementationLS*>(implementation)->createLSSerializer());
  std::unique_ptr<xercesc::DOMLSOutput, ImzmlDocumentRelease> output(
      static_cast<xercesc::DOMImplementationLS*>(implementation)->createLSOutput());
  xercesc::DOMConfiguration* configuration = serializer->getDomConfig();
  // Setting a parameter that is not supported throws, hence the question first; without it the
  // document is merely not indented.
  if (configuration->canSetParameter(xercesc::XMLUni::fgDOMWRTFormatPrettyPrint, true)) {
    configuration->setParameter(xercesc::XMLUni::fgDOMWRTFormatPrettyPrint, true);
  }
  // Only borrows the stream, and must stay alive until the write below has finished.
  StdStreamFormatTarget target(*documentStream);
  output->setByteStream(&target);
  // Xerces has two unrelated exception types, neither derived from std::exception, so both are
  // caught here and turned into a message with a UTF-8 text.
  try {
    serializer->write(document.get(), output.get());
  } catch (const xercesc::XMLException& e) {
    callback.error("Error writing imzML file: " + importer::xercesToUtf8(e.getMessage()));
    return false;
  } catch (const xercesc::DOMException& e) {
    callback.error("Error writing imzML file: " + importer::xercesToUtf8(e.getMessage()));
    return false;
  }
  // Flush before testing: data still in the buffer could otherwise fail to reach the disk after
  // success was reported. The sink raises no error itself, so a full disk shows up only in this
  // state.
  documentStream->flush();
  if (documentStream->fail()) {
    callback.error("Error writing imzML file");
    return false;
  }
  return true;
}

}  // namespace tavri::ms::exporter::imzml

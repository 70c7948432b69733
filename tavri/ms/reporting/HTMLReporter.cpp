/*
 * Turns a tree of blocks and images into a directory with a page, a stylesheet and image files.
 * write refuses an existing path, makes the directory and calls writeReport, whose failure removes
 * the directory again. writeElement recurses through the tree, sending markup to the open page and
 * having each image source write its file on the way. depth_ counts the open blocks and sets the
 * heading level.
 */
#include "tavri/ms/reporting/HTMLReporter.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "tavri/ms/reporting/Block.h"
#include "tavri/ms/reporting/HtmlTagWriter.h"
#include "tavri/ms/reporting/Image.h"
#include "tavri/ms/reporting/ReportExistsException.h"
#include "tavri/utils/Encoding.h"
#include "tavri/utils/Uuid.h"

namespace tavri::ms::reporting {

namespace {

// The selectors match the class names that writeElement puts on its div tags, so both must change
// together. Margins add up with nesting: a block on the third level is indented by 150 pixels.
const char* const kHtmlReporterStyleSheet =
    ".Block {\n"
    "\tmargin-left: 50px;\n"
    "}\n"
    "\n"
    ".Image {\n"
    "\tdisplay: inline-block;\n"
    "\twidth: 500px;\n"
    "\tmargin: 20px;\n"
    " \toverflow: auto;\n"
    "\tvertical-align: top;\n"
    "}\n"
    "\n"
    ".Image img {\n"
    "\twidth: 500px;\n"
    "}\n";

std::string htmlReporterText(const std::filesystem::path& path) { return utils::local8BitToUtf8(path.string()); }

}  // namespace

// The directory is kept twice: as the given UTF-8 text for the exception, and in the local
// encoding for file access. images_ and css_ are built from directory_, which must therefore stay
// declared before them.
HTMLReporter::HTMLReporter(const Block& root, std::string title, const std::string& directory)
    : Reporter(root),
      title_(std::move(title)),
      directoryText_(directory),
      directory_(utils::utf8ToLocal8Bit(directory)),
      images_(directory_ / "images"),
      css_(directory_ / "css") {}

HTMLReporter::~HTMLReporter() = default;

void HTMLReporter::write() {
  std::error_code error;
  // symlink_status does not follow links, so even a link to a missing target counts as existing. A
  // status that cannot be read is not not_found either and is refused as well.
  if (std::filesystem::symlink_status(directory_, error).type() != std::filesystem::file_type::not_found) {
    throw ReportExistsException(directoryText_);
  }
  // This stays outside the try block, so a failure to make the directory does not start the
  // removal. The parent directory must exist already, as only one level is made.
  std::filesystem::create_directory(directory_);
  try {
    writeReport();
  } catch (...) {
    // A half-written report is no report: everything below the new directory goes.
    page_.close();
    // An exception skips the decrements in writeElement; without this reset a later write would
    // start with too deep a heading.
    depth_ = 0;
    // The error_code overload keeps a failed removal from replacing the original exception. The
    // page is closed beforehand because some platforms refuse to delete an open file.
    std::filesystem::remove_all(directory_, error);
    throw;
  }
}

void HTMLReporter::writeReport() {
  std::filesystem::create_directory(images_);
  std::filesystem::create_directory(css_);

  const std::filesystem::path pagePath = directory_ / "index.html";
  page_.open(pagePath, std::ios::out | std::ios::trunc);
  if (!page_) throw std::runtime_error("Unable to create file " + htmlReporterText(pagePath));
  HtmlTagWriter writer(page_);
  writer.doctype("html");
  writer.openTag("html");
  writer.openTag("head");
  writer.emptyTag("meta", {{"charset", "utf-8"}});
  writer.openTag("title");
  writer.text(title_);
  writer.closeTag();
  writer.emptyTag("link", {{"href", "css/default.css"}, {"rel", "stylesheet"}, {"type", "text/css"}});
  writer.closeTag();
  writer.openTag("body");
  writeElement(root_, writer);
  writer.closeTag();
  writer.closeTag();
  page_.close();
  // Buffered output may fail only when close flushes it, so the check has to follow close.
  if (page_.fail()) throw std::runtime_error("Unable to write file " + htmlReporterText(pagePath));

  writeStyleSheet();
}

void HTMLReporter::writeElement(const Element& element, HtmlTagWriter& writer) {
  const std::string kind = element.getClassName();
  if (kind == "Block") {
    ++depth_;
    writer.openTag("div", {{"class", "Block"}});
    // HTML has headings h1 to h6 only: the root block gets h1, and a block on level 8 still gets
    // h6.
    writer.openTag("h" + std::to_string(std::min(depth_, 6)));
    writer.text(element.getTitle());
    writer.closeTag();
    writer.openTag("div", {{"class", "description"}});
    writer.text(element.getDescription());
    writer.closeTag();
  } else if (kind == "Image") {
    // The cast to a reference throws std::bad_cast if an element calls itself Image without being
    // one.
    const auto& image = dynamic_cast<const Image&>(element);
    writer.openTag("div", {{"class", "Image"}});
    const std::string fileName = utils::generateUuid() + "." + image.getSource().getFileExtension();
    // The source expects a UTF-8 path, while the page refers to the file relative to its own
    // directory, with a forward slash.
    image.getSource().write(htmlReporterText(images_ / fileName));
    const std::string& alt = image.getDescription().empty() ? image.getTitle() : image.getDescription();
    writer.emptyTag("img", {{"alt", alt}, {"src", "images/" + fileName}});
    writer.openTag("div");
    writer.text(image.getTitle());
    writer.closeTag();
    writer.closeTag();
  }
  // A block's div is still open here, so its children nest inside it. An element of another kind
  // writes no markup of its own, but its children are still written.
  for (const auto& child : element.getChildren()) writeElement(*child, writer);
  if (kind == "Block") {
    --depth_;
    writer.closeTag();
  }
}

void HTMLReporter::writeStyleSheet() const {
  const std::filesystem::path path = css_ / "default.css";
  std::ofstream css(path, std::ios::out | std::ios::trunc);
  if (!css) throw std::runtime_error("Unable to create file " + htmlReporterText(path));
  css << kHtmlReporterStyleSheet;
  css.close();
  if (css.fail()) throw std::runtime_error("Unable to write file " + htmlReporterText(path));
}

}  // namespace tavri::ms::reporting

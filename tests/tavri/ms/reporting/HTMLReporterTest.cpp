/*
 * Checks the HTML report writer by creating real reports in a temporary folder and comparing the
 * files byte for byte or by their parsed content. A tree of blocks and images goes in; a page, a
 * style sheet and one picture for each image come out, the pictures being written by the image
 * sources themselves. The failure tests show that an existing path is left untouched and that a
 * report which cannot be completed is removed again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tavri/ms/reporting/Block.h"
#include "tavri/ms/reporting/HTMLReporter.h"
#include "tavri/ms/reporting/Image.h"
#include "tavri/ms/reporting/ReportExistsException.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/exporter/ExportChecks.h"
#include "tests/tavri/ms/exporter/imzml/ExportFiles.h"

namespace tavri::ms::reporting {
namespace {

using exporter::imzml::test::exportFileBytes;
using exporter::test::exportCheck;
using exporter::test::folderNames;

// Writes a few bytes as the picture, and runs an extra action first when given one.
class ReportTestSource : public ImageSource {
public:
  // The path list belongs to the caller and is held by reference, so it must outlive the source.
  // In the fixture it is a member, while the blocks are local to each test.
  explicit ReportTestSource(std::vector<std::string>& paths, std::function<void(const std::string&)> before = {})
      : paths_(paths), before_(std::move(before)) {}
  void write(const std::string& path) override {
    // The action runs before the picture exists, which lets a test disturb the report folder in
    // the middle of writing.
    if (before_) before_(path);
    paths_.push_back(path);
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // when write returns.
    std::ofstream(path) << "picture";
  }
  // The extension has no dot; the reporter puts it between the generated name and the extension.
  std::string getFileExtension() const override { return "png"; }

private:
  std::vector<std::string>& paths_;
  std::function<void(const std::string&)> before_;
};

// Builds the list by moving, since a braced vector initializer would have to copy the unique
// pointers. A null second element is left out.
std::vector<std::unique_ptr<Element>> reportElements(std::unique_ptr<Element> first,
                                                     std::unique_ptr<Element> second = nullptr) {
  std::vector<std::unique_ptr<Element>> elements;
  elements.push_back(std::move(first));
  if (second) elements.push_back(std::move(second));
  return elements;
}

const std::string kStyleSheet =
    ".Block {\n\tmargin-left: 50px;\n}\n\n.Image {\n\tdisplay: inline-block;\n\twidth: 500px;\n\tmargin: 20px;\n"
    " \toverflow: auto;\n\tvertical-align: top;\n}\n\n.Image img {\n\twidth: 500px;\n}\n";

// Holds the title that the fixture's write uses by default, so it only fits pages written without
// a title of their own.
const std::string kPageStart =
    "<!DOCTYPE html>\n<html>\n<head>\n\t<meta charset=\"utf-8\"/>\n\t<title>Project report</title>\n"
    "\t<link href=\"css/default.css\" rel=\"stylesheet\" type=\"text/css\"/>\n</head>\n<body>\n";

class HtmlReport : public testing::Test {
protected:
  std::string report() const { return dir_.file("Report"); }
  std::string page() const { return exportFileBytes(report() + "/index.html"); }
  // The report folder must not exist yet: the writer creates it and refuses a path that is already
  // taken.
  void write(const Block& root, const std::string& title = "Project report") {
    HTMLReporter(root, title, report()).write();
  }

  tavri::test::TempDir dir_;
  std::vector<std::string> paths_;
};

TEST_F(HtmlReport, OneImageGivesTheEighteenLinePageTheStyleSheetAndThePicture) {
  const Block root(
      "Report", "Generated from /data/p.tvl",
      reportElements(std::make_unique<Image>("Ion image", "", std::make_unique<ReportTestSource>(paths_))));
  write(root);
  const std::vector<std::string> pictures = folderNames(report() + "/images");
  ASSERT_EQ(pictures.size(), 1u);
  // The picture name is a random version 4 UUID: the third group starts with 4 and the fourth with
  // 8, 9, a or b. As it differs in each run, the test reads it from the folder and builds the
  // expected page around it.
  EXPECT_THAT(pictures[0],
              testing::MatchesRegex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.png"));
  EXPECT_EQ(paths_, std::vector<std::string>{report() + "/images/" + pictures[0]});
  EXPECT_EQ(exportFileBytes(report() + "/images/" + pictures[0]), "picture");
  // An empty description gives the title as alt text.
  EXPECT_EQ(page(), kPageStart +
                        "\t<div class=\"Block\">\n"
                        "\t\t<h1>Report</h1>\n"
                        "\t\t<div class=\"description\">Generated from /data/p.tvl</div>\n"
                        "\t\t<div class=\"Image\">\n"
                        "\t\t\t<img alt=\"Ion image\" src=\"images/" +
                        pictures[0] +
                        "\"/>\n"
                        "\t\t\t<div>Ion image</div>\n"
                        "\t\t</div>\n"
                        "\t</div>\n"
                        "</body>\n"
                        "</html>");
  EXPECT_EQ(exportFileBytes(report() + "/css/default.css"), kStyleSheet);
  // Nothing else may be left in the report folder, such as a temporary file.
  EXPECT_EQ(folderNames(report()), (std::vector<std::string>{"css", "images", "index.html"}));
  EXPECT_EQ(exportCheck("xmllint --html --noout '" + report() + "/index.html'"), "");
}

TEST_F(HtmlReport, ABlockWithoutChildrenHoldsItsHeadingAndDescription) {
  write(Block("Report", "Nothing chosen"));
  EXPECT_EQ(page(),
            kPageStart +
                "\t<div class=\"Block\">\n\t\t<h1>Report</h1>\n\t\t<div class=\"description\">Nothing chosen</div>\n"
                "\t</div>\n</body>\n</html>");
}

// Headings follow the nesting depth but stop at h6, the deepest level HTML has, while the
// indentation keeps growing: B6 and B7 are both h6, with seven and eight tabs.
TEST_F(HtmlReport, SevenNestedBlocksUseH1ToH6AndH6Again) {
  std::unique_ptr<Block> inner;
  // The blocks are built from the inside out because each one takes ownership of its children. The
  // loop makes B7 first, without a child, and ends with B2; B1 is added as the root below.
  for (int level = 7; level >= 2; --level) {
    std::vector<std::unique_ptr<Element>> children;
    if (inner) children.push_back(std::move(inner));
    inner = std::make_unique<Block>("B" + std::to_string(level), "", std::move(children));
  }
  write(Block("B1", "", reportElements(std::move(inner))));
  std::vector<std::string> headings;
  std::istringstream lines(page());
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_match(line, std::regex("\t*<h[1-6]>.*"))) headings.push_back(line);
  }
  EXPECT_EQ(headings, (std::vector<std::string>{"\t\t<h1>B1</h1>", "\t\t\t<h2>B2</h2>", "\t\t\t\t<h3>B3</h3>",
                                                "\t\t\t\t\t<h4>B4</h4>", "\t\t\t\t\t\t<h5>B5</h5>",
                                                "\t\t\t\t\t\t\t<h6>B6</h6>", "\t\t\t\t\t\t\t\t<h6>B7</h6>"}));
  // The innermost block writes a description element even though its text is empty. Then the seven
  // blocks close one after another, from seven tabs down to one.
  EXPECT_THAT(page(), testing::EndsWith("\t\t\t\t\t\t\t\t<div class=\"description\"></div>\n\t\t\t\t\t\t\t</div>\n"
                                        "\t\t\t\t\t\t</div>\n\t\t\t\t\t</div>\n\t\t\t\t</div>\n\t\t\t</div>\n"
                                        "\t\t</div>\n\t</div>\n</body>\n</html>"));
}

// Texts from the project are escaped: the page stays well-formed and shows them as they are.
TEST_F(HtmlReport, TextsAreEscapedAndShownAsGiven) {
  const Block root(
      "<b>&\"", "Generated from /data/a&b<c>.tvl",
      reportElements(std::make_unique<Image>("x<y", "Ratio \"a\" & b", std::make_unique<ReportTestSource>(paths_)),
                     std::make_unique<Image>("Second", "", std::make_unique<ReportTestSource>(paths_))));
  write(root, "<b>&\"");
  // The raw page is checked for the escaped characters, while the script further down parses the
  // page and must get the original texts back. Together they catch both missing and double
  // escaping.
  EXPECT_THAT(page(), testing::HasSubstr("\t<title>&lt;b&gt;&amp;&quot;</title>\n"));
  EXPECT_THAT(page(), testing::HasSubstr("\t\t\t<img alt=\"Ratio &quot;a&quot; &amp; b\" src=\"images/"));
  EXPECT_EQ(exportCheck("xmllint --html --noout '" + report() + "/index.html'"), "");
  EXPECT_EQ(exportCheck("/usr/bin/python3 '" TAVRI_REPORTING_TEST_DIR "/html_texts.py' '" + report() + "/index.html'"),
            "<html\n<head\n<meta charset=utf-8\n<title\ntext <b>&\"\n"
            "<link href=css/default.css rel=stylesheet type=text/css\n<body\n<div class=Block\n<h1\ntext <b>&\"\n"
            "<div class=description\ntext Generated from /data/a&b<c>.tvl\n"
            "<div class=Image\n<img alt=Ratio \"a\" & b\n<div\ntext x<y\n"
            "<div class=Image\n<img alt=Second\n<div\ntext Second\n");
  // Two pictures of the same kind get names of their own.
  ASSERT_EQ(paths_.size(), 2u);
  EXPECT_NE(paths_[0], paths_[1]);
  EXPECT_EQ(folderNames(report() + "/images").size(), 2u);
}

struct ExistingCase {
  const char* name;
  bool directory;
};

// Covers a folder and a plain file at the report path, since either one could hold the user's
// data.
class HtmlReportExists : public HtmlReport, public testing::WithParamInterface<ExistingCase> {};

TEST_P(HtmlReportExists, AnythingAtThePathIsRefusedAndKept) {
  if (GetParam().directory) {
    std::filesystem::create_directory(report());
  } else {
    std::ofstream(report()) << "keep";
  }
  // The message speaks of a directory in both cases, also when a file is in the way.
  EXPECT_THAT([&] { write(Block("Report", "")); },
              testing::ThrowsMessage<ReportExistsException>(
                  testing::StrEq("Cannot create report " + report() + ". Directory already exists.")));
  if (GetParam().directory) {
    // The folder was empty before, so any entry here would mean that the reporter wrote into it
    // before refusing.
    EXPECT_TRUE(folderNames(report()).empty());
  } else {
    EXPECT_EQ(exportFileBytes(report()), "keep");
  }
}

INSTANTIATE_TEST_SUITE_P(Reports, HtmlReportExists,
                         testing::Values(ExistingCase{"Directory", true}, ExistingCase{"File", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HtmlReport, AStyleSheetThatCannotBeOpenedRemovesTheReport) {
  // The picture's source takes the stylesheet's place with a folder.
  const auto blockStyleSheet = [this](const std::string&) {
    // Only the last path component is created, so this relies on the css folder being there when
    // the pictures are written, and on the style sheet coming after them. A change to that order
    // would break the test.
    std::filesystem::create_directory(report() + "/css/default.css");
  };
  const Block root("Report", "",
                   reportElements(std::make_unique<Image>(
                       "Ion image", "", std::make_unique<ReportTestSource>(paths_, blockStyleSheet))));
  EXPECT_THAT([&] { write(root); }, testing::ThrowsMessage<std::runtime_error>(
                                        testing::StrEq("Unable to create file " + report() + "/css/default.css")));
  // The page folder and the picture were already written by then, so an empty parent folder shows
  // that the whole report was removed and not just the failed file.
  EXPECT_TRUE(folderNames(dir_.path()).empty());
}

TEST_F(HtmlReport, APageThatCannotBeWrittenWholeRemovesTheReport) {
  {
    // The start of the page alone is longer than 50 bytes, so the page cannot be completed. The
    // inner scope ends the limit before the folder is examined.
    const exporter::test::FileSizeLimit limit(50);
    EXPECT_THAT(
        [&] { write(Block("Report", std::string(100, 'x'))); },
        testing::ThrowsMessage<std::runtime_error>(testing::StrEq("Unable to write file " + report() + "/index.html")));
  }
  EXPECT_TRUE(folderNames(dir_.path()).empty());
}

}  // namespace
}  // namespace tavri::ms::reporting

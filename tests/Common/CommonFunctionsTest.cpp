/*
 * Checks number and interval formatting, icon colours, file dialogs that remember their directory,
 * and the writing and conversion of VTK images. The dialog tests queue an answer in
 * ScriptedPrompts first and then call the dialog function, because the dialog opens and closes
 * inside that call. Those tests share the QSettings keys LastSaveDir and LastOpenDir, which stay
 * set from one test to the next. The image tests fill a small vtkImageData by hand, where the
 * first row in memory is the bottom row of the picture.
 */
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <boost/numeric/interval.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPNGReader.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "Common/ColorIcons.h"
#include "Common/FileDialogs.h"
#include "Common/MzIntervalDisplay.h"
#include "Common/VtkImageFiles.h"
#include "Common/formatNumber.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

using tavri::ms::MzRange;
using tavri::ms::QuantityUnit;

struct FormatCase {
  double value;
  int decimals;
  const char* expected;
};

TEST(formatNumber, GivesTheDecimalsAskedForAndMoreBelowOne) {
  // Below one, the rows fit decimals + 1 significant digits: 0.00123 with 2 keeps three digits,
  // 0.123456789 with 3 becomes 0.1235. From one upwards the count means places after the point, so
  // 1234.5678 with 2 gives 1234.57.
  const FormatCase cases[] = {
      {1234.5678, 2, "1234.57"}, {0.00123, 2, "0.00123"}, {-5.7, 0, "-6"},
      {123.456789, 3, "123.457"}, {0.123456789, 3, "0.1235"}, {0, 4, "0"},
      {2.5, 3, "2.5"},  // trailing zeros dropped
  };
  for (const auto& c : cases) EXPECT_EQ(formatNumber(c.value, c.decimals).toStdString(), c.expected) << c.value;
}

TEST(MzIntervalDisplay, SaysNoneMultiOrTheCentreWithItsHalfWidth) {
  EXPECT_EQ(MzIntervalDisplay({}, QuantityUnit::DALTON, 4).toString(), "None");
  EXPECT_EQ(MzIntervalDisplay({MzRange::Interval(1, 2), MzRange::Interval(3, 4)}, QuantityUnit::DALTON, 4).toString(),
            "Multi");
  // The centre is (499.75 + 500.25) / 2 = 500 and the half width 0.25. The width shows three
  // places although 4 decimals are passed.
  const MzIntervalDisplay one({MzRange::Interval(499.75, 500.25)}, QuantityUnit::DALTON, 4);
  EXPECT_EQ(one.toString(), QString::fromUtf8("500 m/z ± 0.250  Da"));
  EXPECT_EQ(one.getCentroidText(), "500 m/z");
  // The centre is 0 here, so a relative width has nothing to divide by; the text must still be a
  // plain zero.
  EXPECT_EQ(MzIntervalDisplay({MzRange::Interval(-1, 1)}, QuantityUnit::PERCENT, 2).getWidthText(), "0.000  %");
  // Half width 1 at centre 1000 is 1 / 1000 * 1e6 = 1000 ppm. It is also 1000 mDa, so the next
  // check differs in the unit alone.
  EXPECT_EQ(MzIntervalDisplay({MzRange::Interval(999, 1001)}, QuantityUnit::PPM, 2).getWidthText(), "1000.000  ppm");
  EXPECT_EQ(MzIntervalDisplay({MzRange::Interval(999, 1001)}, QuantityUnit::MILLI_DALTON, 2).getWidthText(),
            "1000.000  mDa");
}

TEST(ColorIcons, ScaleBrightnessOnlyWithinZeroAndOne) {
  const QColor color(200, 100, 50, 128);
  EXPECT_EQ(scaleColorBrightness(color, 1.0), color);
  // A factor above one returns the colour unchanged instead of brightening it.
  EXPECT_EQ(scaleColorBrightness(color, 1.5), color);
  // 50 * 0.75 is 37.5 and must come out as 37, so channels are cut, not rounded. Alpha stays 128.
  EXPECT_EQ(scaleColorBrightness(color, 0.75), QColor(150, 75, 37, 128));
  EXPECT_EQ(scaleColorBrightness(color, 0), QColor(0, 0, 0, 128));
  // The arguments are height, then width: an icon 10 wide and 14 high would be scaled down to fit
  // 14 by 10 and fail the size check. Pixel (13, 9) is the last corner, so the fill must reach the
  // edge.
  const QImage icon = createColorIcon(10, 14, Qt::red).pixmap(14, 10).toImage();
  EXPECT_EQ(icon.size(), QSize(14, 10));
  EXPECT_EQ(icon.pixelColor(13, 9), QColor(Qt::red));
}

TEST(suffixFromFilter, TakesTheSuffixInTheParentheses) {
  EXPECT_EQ(suffixFromFilter("PNG File (*.png)"), "png");
  EXPECT_EQ(suffixFromFilter("All (*)"), "");
  // The suffix is what follows the dot, so "*.*" yields a star, while "(*)" has no dot and yields
  // nothing.
  EXPECT_EQ(suffixFromFilter("All (*.*)"), "*");
  EXPECT_EQ(suffixFromFilter("no parentheses"), "");
}

// Answers the next file dialog as a user would: types the name and accepts.
void commonFunctionsTestTypeInto(tavri::test::ScriptedPrompts& prompts, std::function<void(QFileDialog*)> answer) {
  // The callback is captured by value because it runs after this function has returned. What the
  // callback itself captures by reference must live until the dialog has been answered.
  prompts.answerDialog<QFileDialog>([answer](QFileDialog& dialog) { answer(&dialog); });
}

struct SaveCase {
  const char* typed;
  const char* expected;
};

TEST(getSaveFileNameWithLastDir, AppendsTheFiltersSuffixWhenTheNameLacksIt) {
  tavri::test::TempDir dir;
  // The suffix comparison ignores case, so picture.PNG stays. A different suffix counts as part of
  // the name: picture.jpg gets .png appended, not exchanged.
  const SaveCase cases[] = {{"picture", "picture.png"}, {"picture.PNG", "picture.PNG"}, {"picture.jpg", "picture.jpg.png"}};
  tavri::test::ScriptedPrompts prompts;
  for (const auto& c : cases) {
    commonFunctionsTestTypeInto(prompts, [&](QFileDialog* dialog) {
      dialog->selectFile(dir.file(c.typed).c_str());
      // QFileDialog::accept() is protected while QDialog declares it public. The call is virtual,
      // so the file dialog's own version still runs.
      static_cast<QDialog*>(dialog)->accept();
    });
    QString filter;
    // A native dialog would not be a Qt widget that the callback can fill in, hence the option.
    const QString result = getSaveFileNameWithLastDir(nullptr, "Save", dir.path().c_str(), "", "PNG File (*.png)",
                                                      &filter, QFileDialog::DontUseNativeDialog);
    EXPECT_EQ(result.toStdString(), dir.file(c.expected));
    EXPECT_EQ(filter, "PNG File (*.png)");
  }
  EXPECT_EQ(QSettings().value("LastSaveDir").toString().toStdString(), dir.path().string());
}

TEST(getOpenFileNameWithLastDir, StartsWhereTheLastChoiceWasAndForgetsNothingOnCancel) {
  tavri::test::TempDir dir;
  const std::string file = dir.file("a.tvl");
  // The temporary stream closes at the end of this statement, so the file exists before the dialog
  // opens.
  std::ofstream(file) << "x";
  tavri::test::ScriptedPrompts prompts;
  commonFunctionsTestTypeInto(prompts, [&](QFileDialog* dialog) {
    dialog->selectFile(file.c_str());
    static_cast<QDialog*>(dialog)->accept();
  });
  EXPECT_EQ(getOpenFileNameWithLastDir(nullptr, "Open", dir.path().c_str(), "*", nullptr,
                                       QFileDialog::DontUseNativeDialog).toStdString(),
            file);
  QString startedIn;
  commonFunctionsTestTypeInto(prompts, [&](QFileDialog* dialog) {
    startedIn = dialog->directory().absolutePath();
    dialog->reject();
  });
  // With no start directory given, the one remembered from the first call decides. The cancelled
  // call returns an empty name and leaves the setting as it was.
  EXPECT_TRUE(getOpenFileNameWithLastDir(nullptr, "Open", "", "*", nullptr, QFileDialog::DontUseNativeDialog)
                  .isEmpty());
  EXPECT_EQ(startedIn.toStdString(), dir.path().string());
  EXPECT_EQ(QSettings().value("LastOpenDir").toString().toStdString(), dir.path().string());
}

TEST(writeVtkImage, WritesTheFourFormatsByTheirSuffixUnderAnyName) {
  vtkNew<vtkImageData> image;
  image->SetDimensions(3, 2, 1);
  image->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
  auto* pixels = static_cast<unsigned char*>(image->GetScalarPointer());
  // 3 * 2 pixels with 3 components are 18 bytes; the largest value is 170, so none wraps.
  for (int i = 0; i < 18; ++i) pixels[i] = static_cast<unsigned char>(i * 10);
  tavri::test::TempDir dir;
  for (const char* name : {"bild.png", "bild.JPG", "bild.tiff", "bild.bmp", "größe µm.png"}) {
    const QString path = QString::fromUtf8((dir.path() / name).string().c_str());
    EXPECT_TRUE(writeVtkImage(path, image)) << name;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / name)) << name;
  }
  // An unknown suffix must be refused before a file is created.
  EXPECT_FALSE(writeVtkImage(QString::fromStdString(dir.file("bild.gif")), image));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "bild.gif"));

  // The PNG holds the pixels written (lossless).
  vtkNew<vtkPNGReader> reader;
  reader->SetFileName(dir.file("bild.png").c_str());
  reader->Update();
  auto* read = static_cast<unsigned char*>(reader->GetOutput()->GetScalarPointer());
  // The reader also delivers the bottom row first, so the bytes compare without flipping.
  EXPECT_EQ(std::vector<int>(read, read + 18), std::vector<int>(pixels, pixels + 18));
}


// The dialog runs through the prompts: a test answers it as the user would.
TEST(getSaveFileNameWithLastDir, AsksThroughThePromptsAndStartsWithTheSuggestedName) {
  tavri::test::TempDir dir;
  // Sets the start directory itself, so the result does not depend on which test ran before.
  QSettings().setValue("LastSaveDir", QString::fromStdString(dir.path().string()));
  tavri::test::ScriptedPrompts prompts;
  QString offered;
  QString startedIn;
  prompts.answerDialog<QFileDialog>([&](QFileDialog& dialog) {
    offered = dialog.selectedFiles().value(0);
    startedIn = dialog.directory().absolutePath();
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    dialog.reject();
  });
  // The colon becomes an underscore and the slash a dash; a slash left in the name would read as a
  // directory.
  EXPECT_TRUE(getSaveFileNameWithLastDir(nullptr, "Save", "", "a:b/c", "PNG File (*.png)").isEmpty());
  EXPECT_EQ(startedIn.toStdString(), dir.path().string());
  EXPECT_EQ(QFileInfo(offered).fileName(), "a_b-c");

  // The answer chooses the second filter, so "shot" must get that filter's suffix and not the
  // first one's.
  prompts.answerFile(QString::fromStdString(dir.file("shot")), "TIFF File (*.tiff)");
  QString filter;
  EXPECT_EQ(getSaveFileNameWithLastDir(nullptr, "Save", "", "", "PNG File (*.png);;TIFF File (*.tiff)", &filter)
                .toStdString(),
            dir.file("shot.tiff"));
  EXPECT_EQ(filter, "TIFF File (*.tiff)");
  // Both dialogs of this test are recorded, the cancelled one too; the assertion guards the index
  // below.
  ASSERT_EQ(prompts.asked().size(), 2u);
  EXPECT_EQ(prompts.asked()[1].title, "Save");
}

TEST(vtkImageToQImage, PutsTheTopRowFirstAndMakesEveryPixelOpaque) {
  vtkNew<vtkImageData> image;
  image->SetDimensions(2, 2, 1);
  image->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
  auto* pixels = static_cast<unsigned char*>(image->GetScalarPointer());
  // Bottom row red, green; top row blue, white.
  const unsigned char values[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  std::copy(values, values + 12, pixels);
  const QImage picture = vtkImageToQImage(image);
  ASSERT_EQ(picture.size(), QSize(2, 2));
  EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 255));
  EXPECT_EQ(picture.pixel(1, 0), qRgb(255, 255, 255));
  EXPECT_EQ(picture.pixel(0, 1), qRgb(255, 0, 0));
  EXPECT_EQ(picture.pixel(1, 1), qRgb(0, 255, 0));
  // The source has three components and no alpha, so the opaque value must come from the
  // conversion.
  EXPECT_EQ(qAlpha(picture.pixel(1, 1)), 255);
}

}  // namespace

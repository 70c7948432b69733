/*
 * Writes tiny movies from generated VTK images and checks the file byte by byte: headers at fixed
 * offsets, the first JPEG frame and the index at the end. The writer is used in a fixed order:
 * input and file name, Start, one Write per frame, then End, after which the file is read back.
 * The second test checks the error flag and code for a missing input, a missing folder and a frame
 * whose size changes midway.
 */
#include "Common/platform/MjpegAviWriter.h"

#include <QByteArray>
#include <QColor>
#include <QImage>

#include <gmock/gmock.h>

#include <vtkErrorCode.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkSmartPointer.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/TempDir.h"

namespace {

// width × height RGB: the left half red, the right half blue, the top 8 rows (one JPEG block)
// green. VTK's rows run from the bottom, so the top rows are the last ones.
vtkSmartPointer<vtkImageData> mjpegAviFrame(int width, int height) {
  auto image = vtkSmartPointer<vtkImageData>::New();
  image->SetDimensions(width, height, 1);
  image->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      auto* pixel = static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0));
      // For a height of 20 these are the rows 12 to 19.
      const bool top = y >= height - 8;
      // The halves split at width / 2 rounded down: at width 33, columns 0 to 15 are red and 16 to
      // 32 blue.
      pixel[0] = !top && x < width / 2 ? 255 : 0;
      pixel[1] = top ? 255 : 0;
      pixel[2] = !top && x >= width / 2 ? 255 : 0;
    }
  }
  return image;
}

std::string mjpegAviRead(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads four bytes, lowest first, by starting at the highest: 40 9C 00 00 gives 0x9C40 = 40000.
// The cast keeps bytes from 0x80 up from being sign-extended, and at() throws if the file is too
// short.
std::uint32_t mjpegAviU32(const std::string& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | std::uint8_t(bytes.at(offset + std::size_t(i)));
  return value;
}

// JPEG is lossy, so each channel may be off by up to 39; the pure test colours differ by far more.
testing::AssertionResult mjpegAviColourNear(const QImage& image, int x, int y, QColor expected) {
  const QColor got = image.pixelColor(x, y);
  if (std::abs(got.red() - expected.red()) < 40 && std::abs(got.green() - expected.green()) < 40 &&
      std::abs(got.blue() - expected.blue()) < 40)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << x << ", " << y << ") is " << got.name().toStdString();
}

TEST(MjpegAviWriter, WritesAnIndexedMotionJpegAviAtItsRate) {
  tavri::test::TempDir dir;
  const std::string file = dir.file("movie.avi");
  vtkNew<MjpegAviWriter> writer;
  // Neither 33 nor 20 is a multiple of the 8-pixel JPEG block, so a size rounded up to whole
  // blocks would show in the header and in the decoded frame.
  writer->SetInputData(mjpegAviFrame(33, 20));
  writer->SetRate(25);
  writer->SetFileName(file.c_str());
  writer->Start();
  ASSERT_EQ(writer->GetError(), 0);
  for (int i = 0; i < 3; ++i) writer->Write();
  writer->End();
  ASSERT_EQ(writer->GetError(), 0);

  const std::string bytes = mjpegAviRead(file);
  // Guards the fixed offsets below, since substr throws when it starts beyond the end.
  ASSERT_GT(bytes.size(), 240u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  // A RIFF size does not count its own tag and size field, 8 bytes in all.
  EXPECT_EQ(mjpegAviU32(bytes, 4), bytes.size() - 8);
  EXPECT_EQ(bytes.substr(8, 4), "AVI ");
  EXPECT_EQ(bytes.substr(24, 4), "avih");
  EXPECT_EQ(mjpegAviU32(bytes, 32), 40000u);  // microseconds per frame at 25 per second
  EXPECT_EQ(mjpegAviU32(bytes, 44), 0x10u);   // has an index
  EXPECT_EQ(mjpegAviU32(bytes, 48), 3u);      // frames
  EXPECT_EQ(mjpegAviU32(bytes, 56), 1u);      // streams
  EXPECT_EQ(mjpegAviU32(bytes, 64), 33u);
  EXPECT_EQ(mjpegAviU32(bytes, 68), 20u);
  EXPECT_EQ(bytes.substr(108, 8), "vidsMJPG");
  EXPECT_EQ(mjpegAviU32(bytes, 128), 1u);     // scale
  EXPECT_EQ(mjpegAviU32(bytes, 132), 25u);    // rate: 25 / 1 frames per second
  EXPECT_EQ(mjpegAviU32(bytes, 140), 3u);     // length
  EXPECT_EQ(bytes.substr(188, 4), "MJPG");    // the format's compression
  EXPECT_EQ(bytes.substr(220, 8), "movi00dc");

  // The first chunk follows "movi" at 220: its tag at 224, its size at 228 and the JPEG data from
  // 232.
  const std::uint32_t size = mjpegAviU32(bytes, 228);
  const QImage first = QImage::fromData(QByteArray(bytes.data() + 232, int(size)), "JPG");
  ASSERT_EQ(first.size(), QSize(33, 20));
  EXPECT_TRUE(mjpegAviColourNear(first, 5, 2, Qt::green));  // upright: the top rows first
  // Row 15 lies well below the green band, and columns 5 and 28 lie well away from the colour
  // change at 16.
  EXPECT_TRUE(mjpegAviColourNear(first, 5, 15, Qt::red));
  EXPECT_TRUE(mjpegAviColourNear(first, 28, 15, Qt::blue));

  // The list's size at 216 counts from "movi" at 220, so adding the two gives the first byte after
  // the list, where the index starts.
  const std::size_t index = 220 + mjpegAviU32(bytes, 216);
  ASSERT_EQ(bytes.substr(index, 4), "idx1");
  // Three entries of 16 bytes each.
  EXPECT_EQ(mjpegAviU32(bytes, index + 4), 48u);
  EXPECT_EQ(bytes.substr(index + 8, 4), "00dc");
  EXPECT_EQ(mjpegAviU32(bytes, index + 12), 0x10u);  // a key frame
  // The first chunk's tag is at 224 and "movi" at 220, hence 4.
  EXPECT_EQ(mjpegAviU32(bytes, index + 16), 4u);     // counted from "movi"
  EXPECT_EQ(mjpegAviU32(bytes, index + 20), size);
  // The index, 8 bytes of header and 48 of entries, is the last thing in the file.
  EXPECT_EQ(index + 8 + 48, bytes.size());
}

TEST(MjpegAviWriter, RefusesWhatItCannotWrite) {
  tavri::test::TempDir dir;
  {
    // Each case has a writer of its own, so no error state carries over from one to the next.
    vtkNew<MjpegAviWriter> noInput;
    noInput->SetFileName(dir.file("a.avi").c_str());
    noInput->Start();
    EXPECT_EQ(noInput->GetError(), 1);
    EXPECT_EQ(noInput->GetErrorCode(), vtkGenericMovieWriter::NoInputError);
  }
  {
    vtkNew<MjpegAviWriter> noFolder;
    noFolder->SetInputData(mjpegAviFrame(8, 8));
    noFolder->SetFileName(dir.file("missing/a.avi").c_str());
    noFolder->Start();
    EXPECT_EQ(noFolder->GetError(), 1);
    EXPECT_EQ(noFolder->GetErrorCode(), vtkErrorCode::CannotOpenFileError);
  }
  {
    vtkNew<MjpegAviWriter> resized;
    resized->SetInputData(mjpegAviFrame(8, 8));
    resized->SetFileName(dir.file("b.avi").c_str());
    resized->Start();
    resized->Write();
    EXPECT_EQ(resized->GetError(), 0);
    // The header holds one width and height for the whole stream, so a frame of 10 × 8 after one
    // of 8 × 8 is refused.
    resized->SetInputData(mjpegAviFrame(10, 8));
    resized->Write();
    EXPECT_EQ(resized->GetError(), 1);
    EXPECT_EQ(resized->GetErrorCode(), vtkGenericMovieWriter::ChangedResolutionError);
    // End is still called after the error; the frame count then reads 1, without the refused
    // frame.
    resized->End();
    // The frame before still makes a whole file.
    EXPECT_EQ(mjpegAviU32(mjpegAviRead(dir.file("b.avi")), 48), 1u);
  }
}

}  // namespace

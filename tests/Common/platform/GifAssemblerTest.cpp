/*
 * Assembles small PNG frames into a GIF and reads the result back with libvips, to check what a
 * viewer would see rather than the bytes. The fixture writes the frames and an old file at the
 * target into a temporary folder. A recording callback collects the errors, counts how often it is
 * asked about cancelling and can say yes from a chosen question on. Failure and cancel cases
 * therefore check three things together: the return value, the target being gone and the errors
 * reported.
 */
#include "Common/platform/GifAssembler.h"

#include <QColor>
#include <QImage>

#include <gmock/gmock.h>
#include <vips/vips.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StrEq;

using tavri::test::RecordingCallback;

class GifAssemblerTest : public testing::Test {
protected:
  // One frame of one colour per entry, 16 × 12 unless told otherwise.
  std::vector<std::string> frames(const std::vector<QColor>& colours, int lastWidth = 16) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < colours.size(); ++i) {
      // Only the last frame takes lastWidth: two colours with 17 give one picture of 16 × 12 and
      // one of 17 × 12.
      QImage picture(i + 1 == colours.size() ? lastWidth : 16, 12, QImage::Format_RGB888);
      picture.fill(colours[i]);
      // Names depend on the index alone, so a second call in the same test overwrites the earlier
      // frames.
      names.push_back(dir_.file("tmp" + std::to_string(i) + ".png"));
      EXPECT_TRUE(picture.save(QString::fromStdString(names.back()), "PNG"));
    }
    return names;
  }

  // A file already at the target: every outcome but success leaves nothing there.
  std::string target() {
    const std::string name = dir_.file("movie.gif");
    // The temporary stream closes at the end of this statement, so the old file is complete before
    // the assembler runs.
    std::ofstream(name) << "old";
    return name;
  }

  tavri::test::TempDir dir_;
};

struct GifAssemblerPage {
  int pages;
  std::vector<int> delays;
  // Stays -1 when the file holds no loop entry, which keeps that apart from 0, endless repetition.
  int loop;
  std::vector<double> pixel;
};

// What the image library reads back: page count, delays, loop and the centre of one page.
GifAssemblerPage gifAssemblerRead(const std::string& file, int page) {
  // With n at -1 every page is loaded, so the delay array covers the whole animation.
  VipsImage* all = vips_image_new_from_file(file.c_str(), "n", -1, nullptr);
  EXPECT_NE(all, nullptr) << vips_error_buffer();
  GifAssemblerPage result{vips_image_get_n_pages(all), {}, -1, {}};
  int* delays = nullptr;
  int count = 0;
  // The array belongs to the image, so it is copied before the image is released.
  if (vips_image_get_array_int(all, "delay", &delays, &count) == 0) result.delays.assign(delays, delays + count);
  vips_image_get_int(all, "loop", &result.loop);
  g_object_unref(all);
  VipsImage* one = vips_image_new_from_file(file.c_str(), "page", page, nullptr);
  double* pixel = nullptr;
  int bands = 0;
  // (8, 6) is the centre of a 16 × 12 frame. The values come in an allocated array, which the
  // caller must free with g_free.
  EXPECT_EQ(vips_getpoint(one, &pixel, &bands, 8, 6, nullptr), 0);
  // Takes red, green and blue only; an alpha band, if the loader adds one, is left out.
  result.pixel.assign(pixel, pixel + 3);
  g_free(pixel);
  g_object_unref(one);
  return result;
}

TEST_F(GifAssemblerTest, JoinsTheFramesInOrderAtTwentyFivePerSecondLoopingForever) {
  const auto names = frames({Qt::red, Qt::green, Qt::blue});
  const std::string file = target();
  RecordingCallback callback;
  ASSERT_TRUE(GifAssembler().assemble(names, file, callback));
  EXPECT_THAT(callback.errors_, IsEmpty());
  const GifAssemblerPage read = gifAssemblerRead(file, 1);
  EXPECT_EQ(read.pages, 3);
  EXPECT_THAT(read.delays, ElementsAre(40, 40, 40));  // 4/100 s each
  EXPECT_EQ(read.loop, 0);
  EXPECT_THAT(read.pixel, ElementsAre(0, 255, 0));    // the second frame is green
}

TEST_F(GifAssemblerTest, ACancelWritesNothing) {
  // 1: cancelled before anything starts; 2: cancelled while the GIF is encoded.
  for (int cancelFrom : {1, 2}) {
    const auto names = frames({Qt::red, Qt::green});
    // Written anew in each round, so the check for a missing file always has something that had to
    // be removed.
    const std::string file = target();
    RecordingCallback callback(RecordingCallback::fromQuestion(cancelFrom));
    EXPECT_FALSE(GifAssembler().assemble(names, file, callback)) << cancelFrom;
    EXPECT_FALSE(std::filesystem::exists(file)) << cancelFrom;
    EXPECT_THAT(callback.errors_, IsEmpty()) << cancelFrom;
    // Shows that the chosen question was really reached, so the run did not end early for another
    // reason; further questions after the cancel are allowed.
    EXPECT_GE(callback.questions_, cancelFrom);
  }
}

TEST_F(GifAssemblerTest, FailuresGoToTheCallbackAndLeaveNoFile) {
  struct Case {
    const char* name;
    std::vector<std::string> frames;
    std::string error;
  };
  // The second frame is 17 wide against 16, and its path has to appear in the message.
  const auto uneven = frames({Qt::red, Qt::green}, 17);
  const Case cases[] = {
      {"none", {}, "Failed to create GIF: no frames"},
      {"missing", {dir_.file("missing.png")}, "Failed to create GIF: "},
      {"uneven", uneven, "Failed to create GIF: the frame " + uneven[1] + " differs in size from the first"},
  };
  for (const Case& c : cases) {
    const std::string file = target();
    RecordingCallback callback;
    EXPECT_FALSE(GifAssembler().assemble(c.frames, file, callback)) << c.name;
    EXPECT_FALSE(std::filesystem::exists(file)) << c.name;
    ASSERT_EQ(callback.errors_.size(), 1u) << c.name;
    EXPECT_THAT(callback.errors_[0], HasSubstr(c.error)) << c.name;
  }
}

TEST_F(GifAssemblerTest, ANameIsAFileNameAndNeverACommand) {
  const auto names = frames({Qt::red});
  // Pasted into a shell command line, the quote would end the argument and "touch hacked" would
  // run as a command of its own.
  const std::string file = dir_.file("a\" && touch hacked && \"b.gif");
  RecordingCallback callback;
  ASSERT_TRUE(GifAssembler().assemble(names, file, callback));
  EXPECT_EQ(gifAssemblerRead(file, 0).pages, 1);
  // Such a command could leave its file in the target's folder or in the working directory, so
  // both are checked.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "hacked"));
  EXPECT_FALSE(std::filesystem::exists("hacked"));
}

}  // namespace

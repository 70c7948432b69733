/*
 * Records real animations through the view's own action, with a scripted user answering the
 * dialogs, and judges them by the cameras of the off-screen renders, the bytes of the file and the
 * log. The fixture's record() watches the renderer for the length of one recording and leaves
 * cameras, save filter and message boxes in the fixture, so assertions refer to the latest call.
 * Expected numbers rest on 25 frames per second plus one render that the capture window makes
 * before the first turn. The pacing test builds the recorder itself to give it a clock of its own,
 * and the options dialog is tested alone.
 */
#include "src/ViewManager/Views/AnimationRecorder.h"

#include <QByteArray>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QVTKOpenGLNativeWidget.h>

#include <gmock/gmock.h>
#include <vips/vips.h>

#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRendererCollection.h>
#include <vtkRenderer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "src/ViewManager/Views/AbstractVtkView.h"
#include "tests/src/ViewManager/Views/AnimationRecordingUser.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/Probe.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using Choice = tavri::test::AnimationRecordingUser::Choice;

// Both hooks do nothing, so the camera stays where the tests place it.
class AnimationRecorderTestView : public tavri::test::Probe<AbstractVtkView> {
public:
  void resetCamera() override {}
  void prepareCapture(bool) override {}
};

struct AnimationRecorderTestCamera {
  std::array<double, 3> position;
  std::array<double, 3> up;
};

// Handed to the render callback as client data. The screen's window is kept to tell its renders
// from those of the capture.
struct AnimationRecorderTestSeen {
  vtkRenderWindow* screen = nullptr;
  std::vector<AnimationRecorderTestCamera> cameras;
};

// Binary mode keeps the bytes as they are. A file that can't be opened gives an empty string, so
// callers check the size before they look at offsets.
std::string animationRecorderRead(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a little-endian number from its highest byte down: 40 9C 00 00 becomes 0x9C40 = 40000. The
// cast to an unsigned byte matters, as a signed char of 9C would fill the upper bits with ones. An
// offset past the end throws, because at() checks it.
std::uint32_t animationRecorderU32(const std::string& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | std::uint8_t(bytes.at(offset + std::size_t(i)));
  return value;
}

class AnimationRecorderTest : public testing::Test {
protected:
  void SetUp() override {
    view_.resize(200, 150);
    view_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    // Two equal colours make the background uniform, so the middle pixel of a recorded frame has a
    // known colour.
    view_.setBackgroundColors(QColor(0, 128, 255), QColor(0, 128, 255));
    vtkCamera* camera = view_.renderer()->GetActiveCamera();
    // At distance 1 from a focal point at the origin, the position is a unit vector; the expected
    // turns and the angle between frames rely on that.
    camera->SetPosition(0, 0, 1);
    camera->SetFocalPoint(0, 0, 0);
    camera->SetViewUp(0, 1, 0);
    // The camera of every off-screen render: the first is the capture window's, before any turn.
    seen_.screen = view_.screenWindow();
    observer_->SetClientData(&seen_);
    observer_->SetCallback([](vtkObject* caller, unsigned long, void* data, void*) {
      auto* seen = static_cast<AnimationRecorderTestSeen*>(data);
      auto* renderer = static_cast<vtkRenderer*>(caller);
      // The renderer may also draw on screen during the recording. Those renders are left out, or
      // the frame counts would not be exact.
      if (renderer->GetRenderWindow() == seen->screen) return;
      AnimationRecorderTestCamera camera{};
      renderer->GetActiveCamera()->GetPosition(camera.position.data());
      renderer->GetActiveCamera()->GetViewUp(camera.up.data());
      seen->cameras.push_back(camera);
    });
  }

  // Records as the user chooses, through the view's action, and counts the renders meanwhile.
  void record(const Choice& choice) {
    tavri::test::AnimationRecordingUser user(choice);
    // Some tests record several times in a loop, so cameras of an earlier round have to go.
    seen_.cameras.clear();
    const unsigned long tag = view_.renderer()->AddObserver(vtkCommand::StartEvent, observer_);
    view_.onRecordAnimation();
    view_.renderer()->RemoveObserver(tag);
    // The scripted user ends with this function, so what it saw is copied for the assertions.
    saveFilter_ = user.saveFilter;
    boxes_ = user.boxes();
  }

  // Lists folders as well as files, so a frame folder left behind would show up. The order is
  // unspecified, which is fine for the tests here, as they expect one name or none.
  std::vector<std::string> filesInFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      names.push_back(entry.path().filename().string());
    return names;
  }

  bool screenHasRenderer() { return view_.screenWindow()->GetRenderers()->IsItemPresent(view_.renderer()) != 0; }

  tavri::test::TempDir dir_;
  AnimationRecorderTestView view_;
  vtkNew<vtkCallbackCommand> observer_;
  AnimationRecorderTestSeen seen_;
  // A second name for the list the callback fills. It refers to seen_ and so has to be declared
  // after it.
  std::vector<AnimationRecorderTestCamera>& cameras_ = seen_.cameras;
  QString saveFilter_;
  std::vector<tavri::test::ScriptedPrompts::Asked> boxes_;
};

// The rotation is the object name of a radio button in the options dialog; the camera is the one
// expected for the first recorded frame.
struct AnimationRecorderTurn {
  const char* name;
  const char* rotation;
  // An up vector of zeros: the upright one.
  AnimationRecorderTestCamera first;
};

class AnimationRecorderTurns : public AnimationRecorderTest, public testing::WithParamInterface<AnimationRecorderTurn> {};

double animationRecorderSin(double degrees) {
  return std::sin(degrees * M_PI / 180);
}

double animationRecorderCos(double degrees) {
  return std::cos(degrees * M_PI / 180);
}

// 360 degrees in 10 s: 250 frames of 1.44 degrees; both directions turn 1.44 × 255 / 360 = 1.02
// degrees each. The first frame is already turned by one step. Turning around the view-up or
// across it leaves the up vector upright as far as the new direction allows.
const double kTurnStep = 1.44;
const double kBothStep = 1.02;
// From (0, 0, 1) a horizontal turn by a gives (sin a, 0, cos a) and a vertical one (0, sin a, cos
// a). With both, the vertical turn shortens the horizontal part by cos a, which explains the
// products; the vector keeps length 1.
const AnimationRecorderTurn kAnimationRecorderTurns[] = {
    {"horizontal", "horizontalRadioButton", {{animationRecorderSin(kTurnStep), 0, animationRecorderCos(kTurnStep)}, {}}},
    {"vertical", "verticalRadioButton", {{0, animationRecorderSin(kTurnStep), animationRecorderCos(kTurnStep)}, {}}},
    {"both", "horVerRadioButton",
     {{animationRecorderSin(kBothStep) * animationRecorderCos(kBothStep), animationRecorderSin(kBothStep),
       animationRecorderCos(kBothStep) * animationRecorderCos(kBothStep)},
      {}}},
    // Spinning turns the up vector about the line of sight and keeps the place.
    {"spin", "spinRadioButton", {{0, 0, 1}, {animationRecorderSin(kTurnStep), animationRecorderCos(kTurnStep), 0}}},
};

// (0, 1, 0) made perpendicular to the camera's unit position, seen from the focal point at 0.
std::array<double, 3> animationRecorderUpright(const std::array<double, 3>& position) {
  // Takes away from (0, 1, 0) its part along the line of sight, which is y times the position, and
  // scales the rest to length 1. For the vertical turn, y = 0.0251 gives about (0, 0.9997,
  // -0.0251). A camera straight above the focal point would leave length 0, which none of the
  // cases reaches.
  std::array<double, 3> up{-position[1] * position[0], 1 - position[1] * position[1], -position[1] * position[2]};
  const double length = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
  for (double& value : up) value /= length;
  return up;
}

TEST_P(AnimationRecorderTurns, TurnsTheCameraEachFrameByTheStepOfItsMode) {
  Choice choice;
  choice.rotation = GetParam().rotation;
  choice.resolution = "asWindowRadioButton";
  choice.file = QString::fromStdString(dir_.file("turn.avi"));
  record(choice);
  // Fatal, because the checks below index into the list. Entry 0 is the unturned camera, entry 1
  // the first recorded frame.
  ASSERT_EQ(cameras_.size(), 251u);  // the capture window's first render, then 250 frames
  const auto& expected = GetParam().first;
  const auto up = expected.up == std::array<double, 3>{} ? animationRecorderUpright(expected.position) : expected.up;
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(cameras_[1].position[axis], expected.position[axis], 1e-9) << axis;
    EXPECT_NEAR(cameras_[1].up[axis], up[axis], 1e-9) << axis;
  }
  // Offset 48 is the total frame count in an AVI's main header.
  EXPECT_EQ(animationRecorderU32(animationRecorderRead(dir_.file("turn.avi")), 48), 250u);
  if (GetParam().rotation == std::string("horizontalRadioButton")) {
    // One whole turn, frame by frame: back where it started.
    for (std::size_t i = 1; i < cameras_.size(); ++i) {
      const auto& a = cameras_[i - 1].position;
      const auto& b = cameras_[i].position;
      // For unit vectors the dot product is the cosine of the angle between them. Rounding can
      // lift it just above 1, where acos gives NaN, hence the limit.
      EXPECT_NEAR(std::acos(std::min(1.0, a[0] * b[0] + a[1] * b[1] + a[2] * b[2])) * 180 / M_PI, kTurnStep, 1e-6);
    }
    // 250 steps of 1.44 degrees make 360, so the last frame is at the starting place again.
    EXPECT_NEAR(cameras_.back().position[2], 1, 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, AnimationRecorderTurns, testing::ValuesIn(kAnimationRecorderTurns),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimationRecorderTest, AnAviAtWindowSizeHoldsTheRenderedFramesAtTwentyFivePerSecond) {
  Choice choice;
  choice.resolution = "asWindowRadioButton";
  choice.seconds = 1;
  // Names reach the file system in its own encoding.
  const std::string file = dir_.file("Aufnahme ä.avi");
  // The temporary stream closes at the end of the statement, so the older file is complete on disk
  // before the recording asks about it.
  std::ofstream(file) << "an older file of that name";
  choice.file = QString::fromStdString(file);
  choice.boxes = {QMessageBox::Yes};
  tavri::test::LogCapture log;
  record(choice);

  EXPECT_EQ(boxes_.size(), 1u);  // replace the older file?
  EXPECT_EQ(saveFilter_, "AVI (*.avi)");
  const std::string bytes = animationRecorderRead(file);
  // The first frame's JPEG data begins at offset 232, so anything shorter holds no picture.
  ASSERT_GT(bytes.size(), 232u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(animationRecorderU32(bytes, 32), 40000u);  // microseconds per frame: 25 per second
  EXPECT_EQ(animationRecorderU32(bytes, 48), 25u);
  EXPECT_EQ(animationRecorderU32(bytes, 132), 25u);    // the stream's rate
  // The size is asked from the window and not taken from the 200 x 150 of the setup, since device
  // pixels can differ from widget units.
  const int* screen = view_.screenWindow()->GetSize();
  EXPECT_EQ(animationRecorderU32(bytes, 64), std::uint32_t(screen[0]));
  EXPECT_EQ(animationRecorderU32(bytes, 68), std::uint32_t(screen[1]));
  // The four bytes before the picture hold its length, which cuts the first frame out of the file.
  const QImage frame = QImage::fromData(QByteArray(bytes.data() + 232, int(animationRecorderU32(bytes, 228))), "JPG");
  const QColor centre = frame.pixelColor(frame.width() / 2, frame.height() / 2);
  // JPEG is lossy, so the background colour comes back only approximately.
  EXPECT_NEAR(centre.red(), 0, 12);
  EXPECT_NEAR(centre.green(), 128, 12);
  EXPECT_NEAR(centre.blue(), 255, 12);

  // An exact list: a further message, such as a cancellation, would fail the test.
  EXPECT_THAT(log.messages("AnimationRecorder"),
              ElementsAre("Start recording animation: " + file, "Recording finished"));
  EXPECT_TRUE(screenHasRenderer());
}

TEST_F(AnimationRecorderTest, AnOggTheoraMovieStartsWithATheoraHeader) {
  Choice choice;
  choice.fileType = "ogvRadioButton";
  choice.seconds = 1;
  choice.file = QString::fromStdString(dir_.file("movie.ogv"));
  record(choice);
  EXPECT_EQ(saveFilter_, "Ogg Theora (*.ogv)");
  const std::string bytes = animationRecorderRead(dir_.file("movie.ogv"));
  // Guards the reads below: the header checked there ends at byte 35.
  ASSERT_GT(bytes.size(), 64u);
  EXPECT_EQ(bytes.substr(0, 4), "OggS");
  // The first page holds one packet, the Theora identification header.
  EXPECT_EQ(bytes.substr(28, 7), "\x80theora");
  // One second is 25 frames, and the capture window's first render makes 26.
  EXPECT_EQ(cameras_.size(), 26u);
}

TEST_F(AnimationRecorderTest, AGifOfOneSecondHasTwentyFivePagesAndLeavesNoFrames) {
  Choice choice;
  choice.fileType = "gifRadioButton";
  choice.resolution = "asWindowRadioButton";
  choice.seconds = 1;
  choice.file = QString::fromStdString(dir_.file("turn.gif"));
  tavri::test::LogCapture log;
  record(choice);
  EXPECT_EQ(saveFilter_, "GIF (*.gif)");
  // With n at -1 libvips loads all pages, not just the first.
  VipsImage* gif = vips_image_new_from_file(dir_.file("turn.gif").c_str(), "n", -1, nullptr);
  ASSERT_NE(gif, nullptr) << vips_error_buffer();
  EXPECT_EQ(vips_image_get_n_pages(gif), 25);
  g_object_unref(gif);
  // The single frames are written to a folder beside the target, so after a successful run the GIF
  // has to be alone there.
  EXPECT_THAT(filesInFolder(), ElementsAre("turn.gif"));  // the {uuid} frame folder is gone
  EXPECT_THAT(log.messages("ProgressReportDialog"), Contains("Step 2 / 2: Creating GIF (this can take several minutes)"));
  EXPECT_THAT(log.messages("AnimationRecorder"), Contains("Recording finished"));
}

// Runs once for a file written as it goes and once for one put together at the end, as the two
// leave different things to clear away.
TEST_F(AnimationRecorderTest, ACancelledRecordingLeavesNoFileAndAssemblesNothing) {
  for (const char* type : {"aviRadioButton", "gifRadioButton"}) {
    Choice choice;
    choice.fileType = type;
    choice.resolution = "asWindowRadioButton";
    choice.cancelProgress = true;
    const std::string file = dir_.file(type == std::string("aviRadioButton") ? "old.avi" : "old.gif");
    // The user agrees to replace this file and cancels afterwards. It must be gone then too:
    // cancelling does not bring the old content back.
    std::ofstream(file) << "an older file of that name";
    choice.file = QString::fromStdString(file);
    choice.boxes = {QMessageBox::Yes, QMessageBox::Yes};  // replace the older file, and cancel
    tavri::test::LogCapture log;
    record(choice);
    EXPECT_THAT(filesInFolder(), IsEmpty()) << type;
    // The default ten seconds would make 250 frames, so a smaller number shows that the recording
    // stopped on the way.
    EXPECT_LT(cameras_.size(), 250u) << type;
    EXPECT_THAT(log.messages("AnimationRecorder"), ElementsAre("Start recording animation: " + file, "Cancelled Recording"));
    // The second step must not begin after a cancel, as it can take minutes.
    EXPECT_THAT(log.messages("ProgressReportDialog"), Not(Contains(HasSubstr("Creating GIF")))) << type;
    EXPECT_TRUE(screenHasRenderer());
  }
}

TEST_F(AnimationRecorderTest, AFileThatCannotBeWrittenIsReportedAndRemoved) {
  struct Case {
    const char* fileType;
    const char* file;
    const char* error;
  };
  // The process file system takes no new files, not even from root.
  const Case cases[] = {{"aviRadioButton", "/proc/movie.avi", "Error creating video file"},
                        {"ogvRadioButton", "/proc/movie.ogv", "Error creating video file"},
                        {"gifRadioButton", "/proc/movie.gif", "Could not create the folder /proc/{"}};
  // The movie types fail when the file is created. The GIF fails earlier, at the folder for its
  // frames, so its message names a folder starting with "{" and not the file.
  for (const Case& c : cases) {
    Choice choice;
    choice.fileType = c.fileType;
    choice.resolution = "asWindowRadioButton";
    choice.seconds = 1;
    choice.file = c.file;
    choice.boxes = {QMessageBox::Ok};
    tavri::test::LogCapture log;
    record(choice);
    ASSERT_EQ(boxes_.size(), 1u) << c.fileType;
    EXPECT_THAT(boxes_[0].text.toStdString(), HasSubstr(c.error));
    // A failure is logged like a cancellation, after the user has confirmed the one message box.
    EXPECT_THAT(log.messages("AnimationRecorder"), Contains("Cancelled Recording")) << c.fileType;
    EXPECT_FALSE(std::filesystem::exists(c.file));
    EXPECT_TRUE(screenHasRenderer());
  }
}

// Covers both ways out before the recording: the options dialog cancelled, and the options
// accepted but no file chosen. Neither may log, render off screen or leave a file.
TEST_F(AnimationRecorderTest, NoFileNoRecording) {
  for (bool cancelOptions : {true, false}) {
    Choice choice;
    choice.cancelOptions = cancelOptions;
    tavri::test::LogCapture log;
    record(choice);
    EXPECT_THAT(log.messages("AnimationRecorder"), IsEmpty());
    EXPECT_THAT(cameras_, IsEmpty());
    EXPECT_THAT(filesInFolder(), IsEmpty());
    EXPECT_TRUE(screenHasRenderer());
  }
}

// The time comes from a clock passed to the recorder, so the result does not depend on how fast
// the machine renders.
TEST_F(AnimationRecorderTest, ReportsTheFirstFrameAndThenAtMostEveryTenthOfASecond) {
  Choice choice;
  choice.resolution = "asWindowRadioButton";
  choice.seconds = 1;
  choice.file = QString::fromStdString(dir_.file("paced.avi"));
  // Has to exist before the recorder, whose constructor runs the whole recording, dialogs
  // included.
  tavri::test::AnimationRecordingUser user(choice);
  // 40 ms pass between two frames: a report after the first, then every third frame (120 ms).
  qint64 now = 0;
  // Each reading of this clock adds 40 ms. After the report on frame 1, frames 2 and 3 come at 40
  // and 80 ms, too early; frame 4 comes at 120 ms and is reported. The steps of three end at 1 + 8
  // * 3 = 25, the last frame.
  tavri::test::LogCapture log;
  { AnimationRecorder recorder(view_.interactor(), view_.renderer(), [&now] { return now += 40; }); }
  // The dialog logs other lines too, so those not starting with "Recording" are dropped. The bare
  // "Recording" that remains comes before any frame.
  std::vector<std::string> frames;
  for (const auto& line : log.messages("ProgressReportDialog"))
    if (line.rfind("Recording", 0) == 0) frames.push_back(line);
  EXPECT_THAT(frames, ElementsAre("Recording", "Recording Frame 1 of 25", "Recording Frame 4 of 25",
                                  "Recording Frame 7 of 25", "Recording Frame 10 of 25", "Recording Frame 13 of 25",
                                  "Recording Frame 16 of 25", "Recording Frame 19 of 25", "Recording Frame 22 of 25",
                                  "Recording Frame 25 of 25"));
}

TEST(AnimationRecordingDialog, OffersTheDefaultsAndNoCompressionOptions) {
  AnimationRecordingDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "Animation Recording");
  // The turn tests rely on these two defaults: 360 degrees in 10 seconds give their 250 steps of
  // 1.44 degrees.
  EXPECT_EQ(dialog.getDegrees(), 360);
  EXPECT_EQ(dialog.getSeconds(), 10);
  EXPECT_EQ(dialog.getWidth(), 640u);
  EXPECT_EQ(dialog.getHeight(), 480u);
  for (const char* checked : {"horizontalRadioButton", "six40RadioButton", "aviRadioButton"})
    EXPECT_TRUE(dialog.findChild<QRadioButton*>(checked)->isChecked()) << checked;
  auto* width = dialog.findChild<QSpinBox*>("widthSpinBox");
  auto* height = dialog.findChild<QSpinBox*>("heightSpinBox");
  EXPECT_EQ(width->minimum(), 640);
  EXPECT_EQ(height->minimum(), 32);
  // The AVI writer here has one codec: its options box stays off whatever type is chosen.
  for (const char* type : {"gifRadioButton", "ogvRadioButton", "aviRadioButton"}) {
    // The buttons exclude one another, so checking one unchecks the last. AVI is chosen from the
    // start; as the final entry it is really switched back to.
    dialog.findChild<QRadioButton*>(type)->setChecked(true);
    EXPECT_FALSE(dialog.findChild<QCheckBox*>("compressionCheckBox")->isEnabled()) << type;
  }
}

}  // namespace

/*
 * Drives a recording from the constructor: the dialog gives the settings, the renderer moves from
 * the on-screen window to an off-screen one, and record picks the frame size and the output
 * branch. The movie and GIF branches each set up a capture filter and hand renderFrames a function
 * that stores one frame, so the camera turn, pacing and cancelling exist once. Failures and
 * cancels travel on the progress dialog's callback rather than as return values. The constructor
 * reads that callback at the end to decide whether the file stays, then gives the renderer back to
 * the screen.
 */
#include "src/ViewManager/Views/AnimationRecorder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QUuid>

#include <vtkCamera.h>
#include <vtkErrorCode.h>
#include <vtkGenericMovieWriter.h>
#include <vtkNew.h>
#include <vtkOggTheoraWriter.h>
#include <vtkPNGWriter.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkWindowToImageFilter.h>

#include <chrono>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "Common/platform/GifAssembler.h"
#include "Common/platform/MjpegAviWriter.h"
#include "Common/prompts/Prompts.h"
#include "ProgressReporting/ProgressReportDialog.h"
#include "tavri/utils/Logger.h"

namespace {

const tavri::utils::Logger animationRecorderLog("AnimationRecorder");

qint64 animationRecorderNow() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Null when the application has no main window; the progress dialog then gets no parent.
QWidget* animationRecorderMainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMainWindow*>(widget)) return widget;
  }
  return nullptr;
}

}  // namespace

AnimationRecorder::AnimationRecorder(vtkSmartPointer<vtkRenderWindowInteractor> interactor,
                                     vtkSmartPointer<vtkRenderer> renderer)
    : AnimationRecorder(std::move(interactor), std::move(renderer), animationRecorderNow) {}

AnimationRecorder::AnimationRecorder(vtkSmartPointer<vtkRenderWindowInteractor> interactor,
                                     vtkSmartPointer<vtkRenderer> renderer, Clock clock)
    : interactor_(std::move(interactor)), renderer_(std::move(renderer)), clock_(std::move(clock)) {
  // The dialog's result is not looked at: an empty file name alone means that there is nothing to
  // record.
  prompts().exec(dialog_);
  const QString fileName = dialog_.getFileName();
  if (fileName.isEmpty()) return;
  // A file of the same name goes before the first frame, so a cancelled recording does not bring
  // it back.
  QFile::remove(fileName);
  animationRecorderLog.info() << "Start recording animation: " << fileName.toStdString();

  // The screen draws nothing while the scene renders off screen.
  vtkRenderWindow* screen = interactor_->GetRenderWindow();
  screen->RemoveRenderer(renderer_);
  {
    // This block ends the progress dialog before the renderer returns to the screen.
    ProgressReportDialog progress(animationRecorderMainWindow());
    QtCallback& callback = progress.getCallback();
    progress.show();
    QCoreApplication::processEvents();
    try {
      record(progress);
    } catch (const std::exception& e) {
      // An exception becomes an error on the callback, so the file is still removed and the
      // renderer still goes back below.
      callback.error(e.what());
    }
    if (callback.isCancelled() || callback.hasError() || progress.hasError()) {
      animationRecorderLog.info() << "Cancelled Recording";
      QFile::remove(fileName);
    } else {
      animationRecorderLog.info() << "Recording finished";
    }
  }
  screen->AddRenderer(renderer_);
}

void AnimationRecorder::record(ProgressReportDialog& progress) {
  tavri::Callback& callback = progress.getCallback();
  callback.status(0, 0, "Recording");
  vtkRenderWindow* screen = interactor_->GetRenderWindow();
  const int* screenSize = screen->GetSize();
  // Zero means the on-screen size, for each side on its own: 1920 by 0 over an 800 by 600 window
  // records 1920 by 600.
  const int width = dialog_.getWidth() == 0 ? screenSize[0] : int(dialog_.getWidth());
  const int height = dialog_.getHeight() == 0 ? screenSize[1] : int(dialog_.getHeight());

  vtkNew<vtkRenderWindow> window;
  window->SetMultiSamples(0);
  window->SetOffScreenRendering(1);
  window->AddRenderer(renderer_);
  // Anaglyph puts both eyes into one picture by colour, so a single capture per frame holds the
  // stereo image.
  window->SetStereoTypeToAnaglyph();
  window->SetStereoRender(screen->GetStereoRender());
  window->SetSize(width, height);
  // The capture filters do not render themselves, so their first update needs a picture already
  // drawn here.
  window->Render();

  if (dialog_.getFileType() == AnimationRecordingDialog::GIF)
    recordGif(window, progress);
  else
    recordMovie(window, callback);

  // Graphics resources belong to one window's context, so the renderer leaves this window before
  // the constructor adds it to the screen again.
  window->RemoveRenderer(renderer_);
  callback.finished();
}

bool AnimationRecorder::renderFrames(vtkRenderWindow* window, vtkWindowToImageFilter* filter,
                                     tavri::Callback& callback, const std::function<bool(int)>& writeFrame) {
  // Four seconds give 100 frames; over 360 degrees each step is 3.6, and the combined mode turns
  // 2.55 about each axis, together about 3.6.
  const int frames = dialog_.getSeconds() * framesPerSecond;
  const double step = double(dialog_.getDegrees()) / frames;
  // Two turns per frame: together about as far as one turn of the whole step.
  const double combinedStep = step / 360 * 255;
  vtkCamera* camera = renderer_->GetActiveCamera();
  qint64 last = clock_();
  // The first frame always reports.
  qint64 sinceReport = 1000;
  // Each turn adds to the camera's current pose and nothing here turns it back. The first frame is
  // already one step on, so a full horizontal turn ends on the starting pose and loops without a
  // doubled frame.
  for (int frame = 1; frame <= frames; ++frame) {
    switch (dialog_.getRotationMode()) {
      case AnimationRecordingDialog::VERTICAL:
        camera->Elevation(step);
        break;
      case AnimationRecordingDialog::HORIZONTAL_AND_VERTICAL:
        camera->Azimuth(combinedStep);
        camera->Elevation(combinedStep);
        break;
      case AnimationRecordingDialog::SPIN:
        camera->Roll(step);
        break;
      default:
        camera->Azimuth(step);
    }
    renderer_->ResetCameraClippingRange();
    // Elevation tilts the viewing direction towards the view-up vector; making them perpendicular
    // again each step keeps the next turn well defined.
    camera->OrthogonalizeViewUp();
    window->Render();
    // The filter does not notice that the window was drawn again; without this call the update
    // would hand out the previous frame's pixels.
    filter->Modified();
    filter->Update();
    if (!writeFrame(frame - 1)) return false;

    const qint64 now = clock_();
    // At 40 ms a frame, frame 1 reports, frames 2 and 3 reach 40 and 80, and frame 4 reports at
    // 120.
    sinceReport += now - last;
    last = now;
    if (sinceReport > 100) {
      callback.status(0, 0, "Recording Frame " + std::to_string(frame) + " of " + std::to_string(frames));
      if (callback.progress(100.0 / frames * frame)) return false;
      sinceReport = 0;
    }
    QCoreApplication::processEvents();
    // Read right after the events, so a cancel stops the loop even on a frame that made no report.
    if (callback.isCancelled()) return false;
  }
  return true;
}

void AnimationRecorder::recordMovie(vtkRenderWindow* window, tavri::Callback& callback) {
  vtkNew<vtkWindowToImageFilter> filter;
  filter->SetInput(window);
  // Every frame is rendered just before its capture.
  filter->ShouldRerenderOff();
  filter->Update();
  vtkSmartPointer<vtkGenericMovieWriter> writer;
  if (dialog_.getFileType() == AnimationRecordingDialog::AVI) {
    auto avi = vtkSmartPointer<MjpegAviWriter>::New();
    avi->SetRate(framesPerSecond);
    avi->SetQuality(2);
    writer = avi;
  } else {
    auto ogg = vtkSmartPointer<vtkOggTheoraWriter>::New();
    ogg->SetRate(framesPerSecond);
    ogg->SetQuality(2);
    writer = ogg;
  }
  writer->SetInputConnection(filter->GetOutputPort());
  const QByteArray file = QFile::encodeName(dialog_.getFileName());
  writer->SetFileName(file.constData());
  writer->Start();
  if (writer->GetError()) {
    callback.error("Error creating video file");
    return;
  }
  // The Theora writer opens its file with the first frame.
  renderFrames(window, filter, callback, [&](int) {
    writer->Write();
    if (!writer->GetError()) return true;
    callback.error("Error creating video file");
    return false;
  });
  // Also reached after a cancel or a failed write, so the movie is closed before the constructor
  // removes the file.
  writer->End();
}

void AnimationRecorder::recordGif(vtkRenderWindow* window, ProgressReportDialog& progress) {
  QtCallback& callback = progress.getCallback();
  vtkNew<vtkWindowToImageFilter> filter;
  filter->SetInput(window);
  filter->ShouldRerenderOff();
  filter->Update();
  vtkNew<vtkPNGWriter> png;
  png->SetInputConnection(filter->GetOutputPort());

  const QDir targetFolder = QFileInfo(dialog_.getFileName()).absoluteDir();
  // The unique name keeps the frames apart from existing files, so the recursive removal at the
  // end takes only this recording's folder.
  const QString folder = targetFolder.absoluteFilePath(QUuid::createUuid().toString());
  if (!QDir().mkdir(folder)) {
    callback.error(("Could not create the folder " + folder).toStdString());
    return;
  }
  std::vector<std::string> frames;
  const bool complete = renderFrames(window, filter, callback, [&](int index) {
    // The index is padded to eight digits: frame 12 becomes tmp00000012.png.
    const QString name = QDir(folder).filePath(QStringLiteral("tmp%1.png").arg(index, 8, 10, QLatin1Char('0')));
    const QByteArray file = QFile::encodeName(name);
    png->SetFileName(file.constData());
    png->Write();
    if (png->GetErrorCode() != vtkErrorCode::NoError) {
      callback.error(("Could not write the frame " + name).toStdString());
      return false;
    }
    frames.push_back(file.toStdString());
    return true;
  });
  // After a cancel or a failed frame nothing is assembled.
  if (complete) {
    callback.status(1, 1, "Creating GIF (this can take several minutes)");
    const GifAssembler assembler;
    const std::string target = QFile::encodeName(dialog_.getFileName()).toStdString();
    progress.run([&] { assembler.assemble(frames, target, callback); }, 0);
  }
  QDir(folder).removeRecursively();
}

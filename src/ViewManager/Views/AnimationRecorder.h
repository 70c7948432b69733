#pragma once

#include <QtGlobal>

#include <vtkSmartPointer.h>

#include <functional>

#include "src/ViewManager/Views/AnimationRecordingDialog.h"

class ProgressReportDialog;
class vtkRenderWindow;
class vtkRenderWindowInteractor;
class vtkRenderer;
class vtkWindowToImageFilter;
namespace tavri {
class Callback;
}

/// Shows the recording dialog and, when a file was chosen, turns the renderer's camera step by
/// step around the scene, renders each step off screen at the chosen size and writes the frames
/// as an AVI or Ogg Theora movie or a GIF animation. Everything happens in the constructor, on
/// the GUI thread, with events processed between frames so that the progress dialog answers.
/// A cancelled or failed recording leaves no file behind.
class AnimationRecorder {
public:
  /// Milliseconds of a monotonic clock.
  using Clock = std::function<qint64()>;

  AnimationRecorder(vtkSmartPointer<vtkRenderWindowInteractor> interactor, vtkSmartPointer<vtkRenderer> renderer);
  /// With another clock for pacing the progress reports (tests).
  AnimationRecorder(vtkSmartPointer<vtkRenderWindowInteractor> interactor, vtkSmartPointer<vtkRenderer> renderer,
                    Clock clock);

  /// Frames per second of every recording.
  static constexpr int framesPerSecond = 25;

private:
  void record(ProgressReportDialog& progress);
  void recordMovie(vtkRenderWindow* window, tavri::Callback& callback);
  void recordGif(vtkRenderWindow* window, ProgressReportDialog& progress);
  /// Turns, renders and captures each frame and hands its index (from 0) to `writeFrame`;
  /// false when the user cancelled or a frame could not be written.
  bool renderFrames(vtkRenderWindow* window, vtkWindowToImageFilter* filter, tavri::Callback& callback,
                    const std::function<bool(int)>& writeFrame);

  AnimationRecordingDialog dialog_;
  vtkSmartPointer<vtkRenderWindowInteractor> interactor_;
  vtkSmartPointer<vtkRenderer> renderer_;
  Clock clock_;
};

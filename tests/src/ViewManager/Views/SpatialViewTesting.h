#pragma once

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QToolBar;

class vtkImageData;
class vtkRenderWindowInteractor;
class vtkRenderer;

namespace tavri::test {

/// An event as the window system hands it to VTK: the display position and the key symbol.
void sendVtkEvent(vtkRenderWindowInteractor* interactor, unsigned long event, int x, int y,
                  const char* keySym = nullptr);

/// Ctrl held as the keyboard holds it while the object exists: the application's modifiers come
/// from Qt's key events.
class HeldCtrl {
public:
  explicit HeldCtrl(bool held = true);
  ~HeldCtrl();
  HeldCtrl(const HeldCtrl&) = delete;
  HeldCtrl& operator=(const HeldCtrl&) = delete;

private:
  bool held_;
  QWidget widget_;
};

/// A parallel camera looking down at z = 0, centred on world (0, 0), in which one display pixel
/// is one world unit.
void placePixelCamera(vtkRenderer* renderer);
/// World (x, y, z) of a display point.
std::array<double, 3> worldAtDisplay(vtkRenderer* renderer, int x, int y);
/// The display pixel (x, y) of the renderer's centre.
std::array<int, 2> displayCentre(vtkRenderer* renderer);

/// What a toolbar shows, in order: each action's text, "|" for a separator and the given name
/// for each of the given widgets.
QStringList toolbarEntries(const QToolBar* toolbar, const std::vector<std::pair<const QWidget*, QString>>& widgets);

/// Keeps a picture as the PNG `file` in the build folder, for a look.
void keepPicture(vtkImageData* image, const std::string& file);

}  // namespace tavri::test

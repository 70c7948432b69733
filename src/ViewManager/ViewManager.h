#pragma once

#include <QColor>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <string>

class BoxplotModel;
class BoxplotWidget;
class MzCorrelationPlot;
class QTabWidget;
class RocPlot;
class ScoreLoadingPlotView;
class SpatialViewModelConnector;
class StackView;
class TavriLabModel;
class TileView;
class View3D;
class vtkSlidableColorbar;
namespace tavri::ms {
class Bookmark;
class Registration;
}  // namespace tavri::ms

namespace Ui {
class ViewManager;
}

/// The centre of the main window: the stack, tile and 3-D views and the result plots in one tab
/// widget. Keeps the views' denoising and region switches in step, forwards the general
/// settings to them and writes and reads their part of a bookmark. With VTK views disabled only
/// the intensity box plot is there and every operation but `setup` does nothing.
class ViewManager : public QWidget {
  Q_OBJECT

public:
  /// Tab indexes, in tab order.
  enum Tab { STACK_VIEW = 0, TILE_VIEW, VIEW_3D, BOX_PLOT, MZ_CORRELATION_PLOT, SCORES_LOADINGS_PLOT, ROC_PLOT };
  /// The names a bookmark gives the tabs, by index.
  static const std::array<const char*, 7> tabBookmarkNames;

  explicit ViewManager(QWidget* parent = nullptr);
  ~ViewManager() override;

  /// Builds the views over the model; with `disableVtk` only the plots that need no VTK view.
  /// Called once. Without an OpenGL context the views are left out as with `disableVtk`.
  void setup(TavriLabModel* model, bool disableVtk);
  void setBackgroundColors(const QColor& upperColor, const QColor& lowerColor);
  void setRegionLineWidth(double width);
  void setTurnRate(int degrees);

  bool isVtkEnabled() const { return vtkEnabled_; }
  QTabWidget* getTabs() const;
  StackView* getStackView() const { return stackView_; }
  TileView* getTileView() const { return tileView_; }
  View3D* getView3D() const { return view3D_; }
  SpatialViewModelConnector* getConnector() const { return connector_; }
  RocPlot* getRocPlot() const { return rocPlot_; }
  MzCorrelationPlot* getMzCorrelationPlot() const { return mzCorrelationPlot_; }
  ScoreLoadingPlotView* getScoreLoadingPlot() const { return scoreLoadingPlot_; }

public Q_SLOTS:
  /// Resets the tile view's camera after a project was opened.
  void onFileOpened();
  void restoreBookmark(std::shared_ptr<tavri::ms::Bookmark> bookmark);
  void saveToBookmark(std::shared_ptr<tavri::ms::Bookmark> bookmark);
  /// Tab 2 is usable exactly while there is a 3-D registration.
  void onRegistrationsChanged(std::shared_ptr<tavri::ms::Registration> reg);

protected:
  /// VTK's capability report of a 1 × 1 window rendered once; none when the graphics driver
  /// gives no OpenGL 3.2 context.
  virtual std::optional<std::string> reportGraphicsDriver();

private:
  /// Logs the driver's vendor, renderer and version lines; false, after a warning, when there
  /// is no OpenGL context to draw the views with.
  bool logGraphicsDriver();
  vtkSlidableColorbar* createColorbar(TavriLabModel* model);
  /// The 3-D view with its colour bar, bound to the other views' switches.
  void createView3D(vtkSlidableColorbar* colorbar);
  /// A plot of the analysis results: an empty pane named after its bookmark tab.
  QWidget* createPlotPlaceholder(Tab tab);

  std::unique_ptr<Ui::ViewManager> ui_;
  StackView* stackView_ = nullptr;
  TileView* tileView_ = nullptr;
  View3D* view3D_ = nullptr;
  ScoreLoadingPlotView* scoreLoadingPlot_ = nullptr;
  MzCorrelationPlot* mzCorrelationPlot_ = nullptr;
  RocPlot* rocPlot_ = nullptr;
  BoxplotWidget* boxPlot_ = nullptr;
  BoxplotModel* boxplotModel_ = nullptr;
  SpatialViewModelConnector* connector_ = nullptr;
  bool vtkEnabled_ = true;
};

/*
 * Sets up the widget, context view and interaction style that a chart needs, and applies widths,
 * fonts, titles and zoom resets to it. The constructor joins them in order: window, view, scene,
 * style, then the middle-button slots. The subclass creates the chart and hands it over through
 * registerChart; until then chart_ is null and these operations change no chart. The variants
 * ending in "Of" take a chart directly, so a subclass can use them without registering it. Changes
 * to titles and zoom end in repaintChart, those to widths and fonts do not.
 */
#include "src/VtkExtensions/Plots/VtkPlotBase.h"

#include <QVTKOpenGLNativeWidget.h>
#include <vtkAxis.h>
#include <vtkChart.h>
#include <vtkCommand.h>
#include <vtkContextInteractorStyle.h>
#include <vtkContextScene.h>
#include <vtkContextView.h>
#include <vtkEventQtSlotConnect.h>
#include <vtkImageData.h>
#include <vtkPen.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTextProperty.h>

#include "src/VtkExtensions/RenderWidgetSetup.h"
#include "src/VtkExtensions/renderOffScreen.h"
#include "ui_VtkPlotBase.h"

VtkPlotBase::VtkPlotBase(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::VtkPlotBase>()) {
  ui_->setupUi(this);
  // The spatial views' widget; the context view brings its own renderer.
  const RenderWidgetSetup setup(this);
  // setup ends with this constructor and lets go of its renderer; the widget lives on, owned by
  // its Qt parent.
  renderWidget_ = setup.widget;
  vtkRenderWindow* window = renderWidget_->renderWindow();
  window->RemoveRenderer(setup.renderer);
  ui_->verticalLayout->addWidget(renderWidget_);

  contextView_ = vtkSmartPointer<vtkContextView>::New();
  contextView_->SetRenderWindow(window);
  renderer_ = contextView_->GetRenderer();
  renderer_->SetBackground(1.0, 1.0, 1.0);
  if (!window->HasRenderer(renderer_)) window->AddRenderer(renderer_);

  // The widget's interactor turns Qt's mouse into VTK events; the scene's style takes them.
  interactor_ = renderWidget_->interactor();
  interactionStyle_ = vtkSmartPointer<vtkContextInteractorStyle>::New();
  interactionStyle_->SetScene(contextView_->GetScene());
  interactor_->SetInteractorStyle(interactionStyle_);

  // With an observer of its own the style leaves the middle button to the slots.
  connections_ = vtkSmartPointer<vtkEventQtSlotConnect>::New();
  connections_->Connect(interactionStyle_, vtkCommand::MiddleButtonReleaseEvent, this,
                        SLOT(onMiddleButtonRelease(vtkObject*)));
  connections_->Connect(interactionStyle_, vtkCommand::MiddleButtonPressEvent, this,
                        SLOT(onMiddleButtonPress(vtkObject*)));
}

VtkPlotBase::~VtkPlotBase() {
  // Drops all connections, those a subclass made through connections_ included, before the members
  // used by the slots go.
  connections_->Disconnect();
}

vtkRenderWindowInteractor* VtkPlotBase::getInteractor() const {
  return interactor_;
}

vtkChart* VtkPlotBase::getChart() const {
  return chart_;
}

vtkContextScene* VtkPlotBase::getScene() const {
  return contextView_->GetScene();
}

void VtkPlotBase::registerChart(vtkChart* chart) {
  chart_ = chart;
}

void VtkPlotBase::repaintChart() {
  // Render draws the frame at once; update then asks Qt to paint the widget, which brings that
  // frame to the screen.
  renderWidget_->renderWindow()->Render();
  renderWidget_->update();
}

void VtkPlotBase::setLineWidth(int lineWidth) {
  // Kept even without a chart, for subclasses that read getLineWidth. registerChart does not apply
  // it to a chart that comes later.
  lineWidth_ = lineWidth;
  if (!chart_) return;
  chart_->GetAxis(vtkAxis::LEFT)->GetPen()->SetWidth(static_cast<float>(lineWidth));
  chart_->GetAxis(vtkAxis::BOTTOM)->GetPen()->SetWidth(static_cast<float>(lineWidth));
}

void VtkPlotBase::setFontSize(int fontSize) {
  fontSize_ = fontSize + 4;
  if (!chart_) return;
  const int size = static_cast<int>(fontSize_);
  chart_->GetAxis(vtkAxis::LEFT)->GetTitleProperties()->SetFontSize(size);
  chart_->GetAxis(vtkAxis::BOTTOM)->GetTitleProperties()->SetFontSize(size);
  chart_->GetAxis(vtkAxis::LEFT)->GetLabelProperties()->SetFontSize(size);
  chart_->GetAxis(vtkAxis::BOTTOM)->GetLabelProperties()->SetFontSize(size);
  chart_->GetTitleProperties()->SetFontSize(size);
}

void VtkPlotBase::setAxisTitle(const QString& title, int axis) {
  setAxisTitleOf(chart_, title, axis);
}

void VtkPlotBase::setAxisTitleOf(vtkChart* chart, const QString& title, int axis) {
  if (chart && (axis == 0 || axis == 1)) {
    chart->GetAxis(axis == 0 ? vtkAxis::BOTTOM : vtkAxis::LEFT)->SetTitle(title.toStdString());
  }
  repaintChart();
}

void VtkPlotBase::setTitle(const QString& title) {
  // Only this path sets title_; a title given through setTitleOf does not show up in getTitle.
  title_ = title;
  setTitleOf(chart_, title);
}

void VtkPlotBase::setTitleOf(vtkChart* chart, const QString& title) {
  if (chart) {
    chart->SetTitle(title.toStdString());
    chart->GetTitleProperties()->SetVerticalJustificationToTop();
  }
  repaintChart();
}

void VtkPlotBase::resetZoom() {
  resetZoomOf(chart_);
}

void VtkPlotBase::resetZoomOf(vtkChart* chart) {
  if (chart) chart->RecalculateBounds();
  repaintChart();
}

vtkSmartPointer<vtkImageData> VtkPlotBase::renderToImage(int width, int height) {
  // The renderer leaves the on-screen window for the capture and comes back, so the widget needs a
  // repaint afterwards.
  auto image = renderOffScreen(renderer_, renderWidget_->renderWindow(), width, height);
  repaintChart();
  return image;
}

void VtkPlotBase::onMiddleButtonPress(vtkObject*) {
  // Forwarded as a right-button press, so it starts whatever action the chart has on that button;
  // onMiddleButtonRelease has to end it the same way.
  interactionStyle_->OnRightButtonDown();
}

void VtkPlotBase::onMiddleButtonRelease(vtkObject*) {
  interactionStyle_->OnRightButtonUp();
}

#include "Registration/RegistrationWidgets.h"

#include <QGraphicsScene>
#include <QIcon>
#include <QPainter>
#include <QToolButton>
#include <QTransform>

#include "Common/ZoomableGraphicsView.h"

ZoomableGraphicsView* createWorldView(QWidget* parent, const char* name, QGraphicsScene* scene) {
  auto* view = new ZoomableGraphicsView(parent);
  view->setObjectName(name);
  view->setDragMode(QGraphicsView::ScrollHandDrag);
  view->setTransform(QTransform::fromScale(1, -1));
  view->setScene(scene);
  return view;
}

QToolButton* createToolButton(QWidget* parent, const char* name, const char* icon, const QString& toolTip,
                              const QString& text) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  if (icon != nullptr) button->setIcon(QIcon(icon));
  button->setToolTip(toolTip);
  button->setText(text);
  return button;
}

std::vector<std::pair<QString, int>> getCompositionModes() {
  return {{"Multiply", QPainter::CompositionMode_Multiply},     {"Difference", QPainter::CompositionMode_Difference},
          {"Exclusion", QPainter::CompositionMode_Exclusion},   {"Plus", QPainter::CompositionMode_Plus},
          {"Screen", QPainter::CompositionMode_Screen},         {"Overlay", QPainter::CompositionMode_Overlay},
          {"Darken", QPainter::CompositionMode_Darken},         {"Lighten", QPainter::CompositionMode_Lighten},
          {"ColorDodge", QPainter::CompositionMode_ColorDodge}, {"ColorBurn", QPainter::CompositionMode_ColorBurn},
          {"HardLight", QPainter::CompositionMode_HardLight},   {"SoftLight", QPainter::CompositionMode_SoftLight}};
}

#pragma once

#include <QString>

#include <utility>
#include <vector>

class QGraphicsScene;
class QToolButton;
class QWidget;
class ZoomableGraphicsView;

/// A view that shows the scene in world orientation (y up) and is dragged with the hand.
ZoomableGraphicsView* createWorldView(QWidget* parent, const char* name, QGraphicsScene* scene);
/// A tool button named for the slots connected by name; no icon for a null path.
QToolButton* createToolButton(QWidget* parent, const char* name, const char* icon, const QString& toolTip,
                              const QString& text = QString());
/// The blend modes offered for comparing two images: the name shown and the painter's
/// composition mode, Multiply first.
std::vector<std::pair<QString, int>> getCompositionModes();

#pragma once

#include <QTreeView>

/// The tree view of the stored-object list: a type of its own, the standard behaviour.
class EventInjectableTreeView : public QTreeView {
  Q_OBJECT
public:
  explicit EventInjectableTreeView(QWidget* parent = nullptr);
};

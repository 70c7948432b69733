#pragma once

#include <QObject>
#include <QString>

namespace tavrilab {

/// The application's look: each top-level window that wants it sets the text on itself.
class Stylesheet : public QObject {
  Q_OBJECT

public:
  explicit Stylesheet(QObject* parent = nullptr);
  QString getStylesheet() const;
};

}  // namespace tavrilab

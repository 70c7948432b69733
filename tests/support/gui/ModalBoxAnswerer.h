#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <vector>

namespace tavri::test {

/// Answers every modal message box that comes up while it exists, as a user would press its
/// default button, and keeps each box's title and text. Works inside the boxes' own event loops.
class ModalBoxAnswerer : public QObject {
public:
  struct Box {
    QString title;
    QString text;
  };

  ModalBoxAnswerer();
  const std::vector<Box>& boxes() const { return boxes_; }

private:
  void answer();

  QTimer timer_;
  std::vector<Box> boxes_;
};

}  // namespace tavri::test

#pragma once

#include <QColor>
#include <QMessageBox>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <vector>

namespace tavri::test {

/// Answers every modal message box that comes up while it exists, as a user would press its
/// default button, and keeps each box's title and text. Works inside the boxes' own event loops.
class ModalBoxAnswerer : public QObject {
public:
  struct Box {
    QString title;
    QString text;
    /// Behind the box's details button; empty when it has none.
    QString details;
    /// The box as the user sees it when it comes up, and whether its details are unfolded then.
    QSize size;
    bool detailsShown = false;
  };

  ModalBoxAnswerer();
  const std::vector<Box>& boxes() const { return boxes_; }
  /// Boxes with this title get this button instead of their default one.
  void answerWith(const QString& title, QMessageBox::StandardButton button);
  /// Boxes with this title get their button with this text (for buttons of their own).
  void answerWith(const QString& title, const QString& buttonText);
  /// Colour dialogs are accepted with this colour; an invalid colour cancels them. Unless told,
  /// they are accepted with the colour they opened with. They are kept as boxes without text.
  void answerColorDialogWith(const QColor& color);
  /// Called with each box while it is still open, before it is answered.
  void whileOpen(std::function<void(const Box&)> action);

private:
  void answer();

  QTimer timer_;
  std::vector<Box> boxes_;
  std::map<QString, QMessageBox::StandardButton> choices_;
  std::map<QString, QString> textChoices_;
  std::function<void(const Box&)> whileOpen_;
  bool colorChosen_ = false;
  QColor colorChoice_;
};

}  // namespace tavri::test

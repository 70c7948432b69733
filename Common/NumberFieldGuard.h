#pragma once

#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <initializer_list>

class QAbstractButton;
class QAbstractSpinBox;
class QLineEdit;

/// Keeps a number box from holding a number the user never typed. The toolkit drops a key that
/// makes the text invalid, so "1e30" became 130 and 99999 became 9; guarded, the box keeps the
/// text as typed, shows it in red while the box cannot take it, refuses Return on it (the
/// dialog's default button is not pressed with the previous value) and names its range in its
/// tool tip and at the refusal. A text with the group separator of the box's locale is never
/// taken: the toolkit would drop the separator and read "0,05" as 5.
class NumberFieldGuard : public QObject {
  Q_OBJECT
public:
  /// The box's guard, made on the first call; it lives as long as the box.
  static NumberFieldGuard* guard(QAbstractSpinBox* box);
  /// Guards every number box under root. While one of them holds text it cannot take, each
  /// button given stays disabled; what the dialog itself sets on a button holds otherwise.
  static void guardAll(QWidget* root, std::initializer_list<QAbstractButton*> buttons = {});

  /// The box takes its text: the text is one of its values, inside its range, without a group
  /// separator (or the box is disabled or read-only).
  bool isValid() const;
  /// What the box takes, e.g. "Enter a number from 0.00 to 9999.00."; a text set with
  /// setDescription replaces the one made from the box's range.
  QString describe() const;
  void setDescription(const QString& text);
  /// Where a box takes more than its own validation accepts (a width with a unit), the text
  /// counts as valid also when this says so; the box's suffix is then not added while typing.
  void setAlsoAccepts(std::function<bool(const QString&)> accepts);

Q_SIGNALS:
  void validityChanged(bool valid);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  explicit NumberFieldGuard(QAbstractSpinBox* box);
  void onTextChanged();
  void onValueChanged();

  QAbstractSpinBox* box_;
  QPointer<QLineEdit> edit_;
  QPalette palette_;
  QString description_;
  std::function<bool(const QString&)> alsoAccepts_;
  bool valid_ = true;
  /// The value before the current edit, shown again when the edit ends refused.
  QVariant held_;
  bool keepAsTyped_ = false;
};

#include "Common/NumberFieldGuard.h"

#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QToolTip>
#include <QValidator>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {

// The toolkit's boxes drop the group separator of their locale and read what is left: "0,05"
// became 5, "800,5" 8005. A typed number never holds one, so a text with one is refused.
bool numberFieldHoldsGroupSeparator(const QAbstractSpinBox& box, const QString& text) {
  // A box that shows them writes them itself.
  if (box.isGroupSeparatorShown()) return false;
  const QLocale locale = box.locale();
  const QChar group = locale.groupSeparator();
  if (group.isNull() || group == locale.decimalPoint()) return false;
  if (!box.specialValueText().isEmpty() && text == box.specialValueText()) return false;
  QString number = text;
  const QString prefix = box.property("prefix").toString();
  const QString suffix = box.property("suffix").toString();
  if (!prefix.isEmpty() && number.startsWith(prefix)) number.remove(0, prefix.size());
  if (!suffix.isEmpty() && number.endsWith(suffix)) number.chop(suffix.size());
  return number.contains(group);
}

// Stands in front of the box's own validator on its line edit: a key that makes the text
// invalid is kept (as intermediate text the box does not take) instead of being dropped.
// The box's own validator completes the text with the suffix; a box that takes other units as
// typed keeps the text as typed, and drops its suffix behind a unit typed before it.
class NumberFieldKeepTypedText : public QValidator {
public:
  NumberFieldKeepTypedText(const QValidator* own, QAbstractSpinBox& box, const bool& asTyped, QObject* parent)
      : QValidator(parent), own_(own), box_(box), asTyped_(asTyped) {}

  State validate(QString& input, int& pos) const override {
    if (own_ == nullptr) return Intermediate;
    QString completed = input;
    int completedPos = pos;
    State state = own_->validate(completed, completedPos);
    const bool separated = numberFieldHoldsGroupSeparator(box_, completed);
    holdTracking(separated);
    if (state == Acceptable && separated) state = Intermediate;
    if (!asTyped_) {
      if (state == Invalid) return Intermediate;
      input = completed;
      pos = completedPos;
      return state;
    }
    const QString suffix = box_.property("suffix").toString();
    if (!suffix.isEmpty() && input.endsWith(suffix)) {
      const QString head = input.left(input.size() - suffix.size()).trimmed();
      if (!head.isEmpty() && (head.back().isLetter() || head.back() == '%')) {
        input = head;
        pos = std::min(pos, static_cast<int>(input.size()));
      }
    }
    return state == Invalid ? Intermediate : state;
  }

  void fixup(QString& input) const override {
    if (own_ != nullptr) own_->fixup(input);
  }

private:
  // Runs before the box sees the new text: while it holds a group separator, a box that follows
  // its text as typed does not (it would take 15 of "1,5" meanwhile), until the separator goes.
  void holdTracking(bool hold) const {
    if (hold && !trackingHeld_ && box_.keyboardTracking()) {
      trackingHeld_ = true;
      box_.setKeyboardTracking(false);
    } else if (!hold && trackingHeld_) {
      trackingHeld_ = false;
      box_.setKeyboardTracking(true);
    }
  }

  QPointer<const QValidator> own_;
  QAbstractSpinBox& box_;
  const bool& asTyped_;
  mutable bool trackingHeld_ = false;
};

// The box's locale without group separators: a range names numbers as they can be typed.
QLocale numberFieldTypedLocale(const QAbstractSpinBox& box) {
  QLocale locale = box.locale();
  locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
  return locale;
}

QString numberFieldNumber(const QAbstractSpinBox& box, double value, int decimals) {
  const QLocale locale = numberFieldTypedLocale(box);
  // The boxes that keep every digit show their value in general notation.
  return decimals > 15 ? locale.toString(value, 'g', 9) : locale.toString(value, 'f', decimals);
}

QString numberFieldRange(const QAbstractSpinBox& box) {
  // A unit ("°", " m/z", " ms") belongs to the numbers; a longer suffix is a caption.
  QString suffix = box.property("suffix").toString();
  if (suffix.trimmed().size() > 4) suffix.clear();
  if (const auto* ints = qobject_cast<const QSpinBox*>(&box)) {
    const QLocale locale = numberFieldTypedLocale(box);
    return NumberFieldGuard::tr("Enter a whole number from %1 to %2.")
        .arg(locale.toString(ints->minimum()) + suffix, locale.toString(ints->maximum()) + suffix);
  }
  const auto* doubles = qobject_cast<const QDoubleSpinBox*>(&box);
  if (doubles == nullptr) return {};
  const QString upper = numberFieldNumber(box, doubles->maximum(), doubles->decimals()) + suffix;
  if (doubles->minimum() <= std::numeric_limits<double>::lowest()) {
    return NumberFieldGuard::tr("Enter a number up to %1.").arg(upper);
  }
  return NumberFieldGuard::tr("Enter a number from %1 to %2.")
      .arg(numberFieldNumber(box, doubles->minimum(), doubles->decimals()) + suffix, upper);
}

// Keeps buttons disabled while a guarded box holds text it cannot take. What the dialog sets on
// a button is remembered and holds again once every box is valid.
class NumberFieldButtonGate : public QObject {
public:
  NumberFieldButtonGate(QAbstractButton* button, const std::vector<NumberFieldGuard*>& guards)
      : QObject(button), button_(button), guards_(guards.begin(), guards.end()), wanted_(button->isEnabled()) {
    for (const auto& guard : guards_) {
      connect(guard.data(), &NumberFieldGuard::validityChanged, this, [this] { apply(); });
    }
    button_->installEventFilter(this);
    apply();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == button_ && event->type() == QEvent::EnabledChange && !applying_) {
      wanted_ = button_->isEnabled();
      if (wanted_ && !allValid()) set(false);
    }
    return QObject::eventFilter(watched, event);
  }

private:
  bool allValid() const {
    for (const auto& guard : guards_) {
      if (guard != nullptr && !guard->isValid()) return false;
    }
    return true;
  }

  void apply() { set(wanted_ && allValid()); }

  void set(bool enabled) {
    if (button_->isEnabled() == enabled) return;
    applying_ = true;
    button_->setEnabled(enabled);
    applying_ = false;
  }

  QAbstractButton* button_;
  // A box may go before the button.
  std::vector<QPointer<NumberFieldGuard>> guards_;
  bool wanted_;
  bool applying_ = false;
};

}  // namespace

NumberFieldGuard::NumberFieldGuard(QAbstractSpinBox* box)
    : QObject(box), box_(box), edit_(box->findChild<QLineEdit*>()) {
  setObjectName(QStringLiteral("numberFieldGuard"));
  if (edit_ != nullptr) {
    palette_ = edit_->palette();
    edit_->setValidator(new NumberFieldKeepTypedText(edit_->validator(), *box_, keepAsTyped_, this));
    connect(edit_, &QLineEdit::textChanged, this, &NumberFieldGuard::onTextChanged);
  }
  // The box writes its own text (its value again after focus loss, a value set by the
  // program) with the line edit's signals blocked: these tell the guard instead.
  connect(box_, &QAbstractSpinBox::editingFinished, this, [this] {
    onTextChanged();
    if (valid_) held_ = box_->property("value");
  });
  if (auto* ints = qobject_cast<QSpinBox*>(box_)) {
    connect(ints, qOverload<int>(&QSpinBox::valueChanged), this, &NumberFieldGuard::onValueChanged);
  } else if (auto* doubles = qobject_cast<QDoubleSpinBox*>(box_)) {
    connect(doubles, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &NumberFieldGuard::onValueChanged);
  }
  box_->installEventFilter(this);
  // Guarded after it was shown (or focused, as a dialog's boxes are when it opens), the box has
  // its value before any edit now.
  held_ = box_->property("value");
}

NumberFieldGuard* NumberFieldGuard::guard(QAbstractSpinBox* box) {
  if (auto* existing = box->findChild<NumberFieldGuard*>(QString(), Qt::FindDirectChildrenOnly)) return existing;
  return new NumberFieldGuard(box);
}

void NumberFieldGuard::guardAll(QWidget* root, std::initializer_list<QAbstractButton*> buttons) {
  std::vector<NumberFieldGuard*> guards;
  for (auto* box : root->findChildren<QAbstractSpinBox*>()) {
    if (qobject_cast<QSpinBox*>(box) != nullptr || qobject_cast<QDoubleSpinBox*>(box) != nullptr) {
      guards.push_back(guard(box));
    }
  }
  for (auto* button : buttons) {
    if (button != nullptr) new NumberFieldButtonGate(button, guards);
  }
}

bool NumberFieldGuard::isValid() const {
  // A box the user cannot edit holds what the program put there.
  if (edit_ == nullptr || !box_->isEnabled() || box_->isReadOnly()) return true;
  QString text = edit_->displayText();
  if (!box_->specialValueText().isEmpty() && text == box_->specialValueText()) return true;
  if (numberFieldHoldsGroupSeparator(*box_, text)) return false;
  int pos = edit_->cursorPosition();
  if (box_->validate(text, pos) == QValidator::Acceptable) return true;
  return alsoAccepts_ && alsoAccepts_(edit_->displayText());
}

QString NumberFieldGuard::describe() const {
  return description_.isEmpty() ? numberFieldRange(*box_) : description_;
}

void NumberFieldGuard::setDescription(const QString& text) {
  description_ = text;
}

void NumberFieldGuard::setAlsoAccepts(std::function<bool(const QString&)> accepts) {
  alsoAccepts_ = std::move(accepts);
  keepAsTyped_ = static_cast<bool>(alsoAccepts_);
  onTextChanged();
}

void NumberFieldGuard::onValueChanged() {
  // Set by the program while the user is elsewhere: the value an edit starts from. (The box
  // may be typed into before its window is active, so the window's focus is asked.)
  if (box_->window()->focusWidget() != box_) held_ = box_->property("value");
  onTextChanged();
}

void NumberFieldGuard::onTextChanged() {
  const bool valid = isValid();
  if (valid == valid_) return;
  valid_ = valid;
  if (edit_ != nullptr) {
    QPalette palette = palette_;
    if (!valid) {
      palette.setColor(QPalette::Active, QPalette::Text, Qt::red);
      palette.setColor(QPalette::Inactive, QPalette::Text, Qt::red);
    }
    edit_->setPalette(palette);
  }
  // The range shown at a refusal goes once the text is right.
  if (valid) QToolTip::hideText();
  Q_EMIT validityChanged(valid);
}

bool NumberFieldGuard::eventFilter(QObject* watched, QEvent* event) {
  // A box being destroyed is a plain widget by now (it loses the focus there): not asked.
  if (watched != box_ || qobject_cast<QAbstractSpinBox*>(watched) == nullptr) {
    return QObject::eventFilter(watched, event);
  }
  if (event->type() == QEvent::EnabledChange || event->type() == QEvent::Show) onTextChanged();
  if (event->type() == QEvent::Show) held_ = box_->property("value");
  // An edit starts when the user comes to the box, not when its window comes back.
  if (event->type() == QEvent::FocusIn) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) held_ = box_->property("value");
  }
  if (event->type() == QEvent::FocusOut && !isValid() && held_.isValid()) {
    // The box would fall back to the last number its text passed through while typing ("9"
    // of "99999"): it shows the value it held before the edit instead.
    box_->setProperty("value", held_);
  }
  if (event->type() == QEvent::ToolTip) {
    const QString own = box_->toolTip();
    const QString range = describe();
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                       own.isEmpty() ? range : range.isEmpty() ? own : own + "\n" + range, box_);
    return true;
  }
  if (event->type() == QEvent::KeyPress) {
    auto* keys = static_cast<QKeyEvent*>(event);
    // The box selects up to its suffix; a text kept as typed may not end with the suffix.
    const QString suffix = box_->property("suffix").toString();
    if (keys->matches(QKeySequence::SelectAll) && edit_ != nullptr && !suffix.isEmpty() &&
        !edit_->displayText().endsWith(suffix)) {
      edit_->selectAll();
      return true;
    }
    const int key = keys->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !isValid()) {
      // Taken here, the box keeps the text and the default button is not pressed.
      QToolTip::showText(box_->mapToGlobal(QPoint(0, box_->height())), describe(), box_);
      event->accept();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

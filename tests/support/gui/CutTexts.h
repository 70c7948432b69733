#pragma once

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>

#include <string>
#include <vector>

namespace tavri::test {

/// A button's or tab's text as it shows: "&&" is an ampersand, a single one marks the shortcut.
inline QString shownMnemonicText(QString text) {
  text.replace("&&", QChar(0x1));
  text.remove('&');
  return text.replace(QChar(0x1), '&');
}

/// The width a text needs in a widget's font, the widest line for texts of several lines.
inline int textWidthIn(const QWidget* widget, const QString& text) {
  int widest = 0;
  for (const QString& line : text.split('\n')) widest = std::max(widest, widget->fontMetrics().horizontalAdvance(line));
  return widest;
}

/// The part of a widget that its ancestors and the window let show, in its own coordinates.
inline QRect shownPart(const QWidget* widget) {
  return widget->visibleRegion().boundingRect();
}

/// Every text of the window's visible labels, buttons, choosers, number fields and tabs that its
/// widget shows only in part (clipped, elided or scrolled away), one description each: the
/// widget's class, name and text with the width the text needs and the width it has.
inline std::vector<std::string> cutTexts(const QWidget* window) {
  std::vector<std::string> cut;
  const auto report = [&cut](const QWidget* widget, const QString& text, int needs, int has) {
    if (needs <= has) return;
    cut.push_back(std::string(widget->metaObject()->className()) + " " + widget->objectName().toStdString() +
                  " \"" + text.toStdString() + "\" needs " + std::to_string(needs) + " px, has " +
                  std::to_string(has));
  };
  for (const QWidget* widget : window->findChildren<QWidget*>()) {
    if (!widget->isVisible() || widget->window() != window) continue;
    const QRect shown = shownPart(widget);
    if (shown.isEmpty()) continue;  // scrolled out of view or covered by its siblings
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
      if (label->wordWrap() || label->text().isEmpty()) continue;
      QString text = label->text();
      if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
      }
      const QRect room = label->contentsRect().intersected(shown);
      report(label, text, textWidthIn(label, text) + 2 * label->margin() + std::max(label->indent(), 0), room.width());
    } else if (const auto* tool = qobject_cast<const QToolButton*>(widget)) {
      auto style = tool->toolButtonStyle();
      if (style == Qt::ToolButtonFollowStyle) {
        style = static_cast<Qt::ToolButtonStyle>(tool->style()->styleHint(QStyle::SH_ToolButtonStyle, nullptr, tool));
      }
      // A tool button without a picture shows its text whatever its style.
      if (tool->text().isEmpty() || (style == Qt::ToolButtonIconOnly && !tool->icon().isNull())) continue;
      report(tool, tool->text(), tool->sizeHint().width(), shown.width());
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
      if (button->text().isEmpty()) continue;
      report(button, button->text(), button->sizeHint().width(), shown.width());
    } else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
      if (combo->currentText().isEmpty()) continue;
      QStyleOptionComboBox option;
      option.initFrom(combo);
      option.editable = combo->isEditable();
      QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
      int iconRoom = 0;
      if (!combo->itemIcon(combo->currentIndex()).isNull()) iconRoom = combo->iconSize().width() + 4;
      report(combo, combo->currentText(), textWidthIn(combo, combo->currentText()) + iconRoom,
             field.intersected(shown).width());
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
      // Number fields and read-only choosers show their text in a line edit, which keeps two
      // pixels on either side of it.
      if (edit->text().isEmpty()) continue;
      const QRect room = edit->contentsRect().marginsRemoved(edit->textMargins()).adjusted(2, 0, -2, 0);
      const auto* owner = qobject_cast<const QAbstractSpinBox*>(edit->parentWidget()) ? edit->parentWidget() : edit;
      report(owner, edit->text(), textWidthIn(edit, edit->text()), room.intersected(shown).width());
    } else if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
      for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabVisible(i)) continue;
        // A tab shows its text whole when the tab lies inside the bar and holds the text.
        const QRect tab = tabs->tabRect(i);
        const QString text = shownMnemonicText(tabs->tabText(i));
        report(tabs, text, std::max(tab.width(), textWidthIn(tabs, text)),
               tab.intersected(shown).width());
      }
    }
  }
  return cut;
}

}  // namespace tavri::test

/*
 * Joins a line of text with a tag list that opens as a pop-up. The list alone holds the dictionary
 * and the checked ids, and the setters and getters here pass through to it. Each change in the
 * list comes back through selectionChanged, upon which the text is built anew from the checked
 * tags.
 */
#include "Tagging/TagLineEdit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QStringList>
#include <QToolButton>

#include <algorithm>
#include <utility>

#include "Tagging/TagList.h"
#include "tavri/utils/tagging/Dictionary.h"
#include "ui_TagLineEdit.h"

TagLineEdit::TagLineEdit(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TagLineEdit>()) {
  ui_->setupUi(this);
  ui_->lineEdit->installEventFilter(this);
  popup_ = new TagList(this);
  popup_->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  popup_->setFocusPolicy(Qt::NoFocus);
  connect(popup_, &TagList::selectionChanged, this, &TagLineEdit::onListSelectionChanged);
}

TagLineEdit::~TagLineEdit() = default;

void TagLineEdit::setDictionary(std::shared_ptr<tavri::utils::tagging::Dictionary> dictionary) {
  popup_->setDictionary(std::move(dictionary));
}

std::set<std::int32_t> TagLineEdit::getSelectedTags() const { return popup_->getCheckedTags(); }

void TagLineEdit::setSelectedTags(std::set<std::int32_t> ids) { popup_->setCheckedTags(std::move(ids)); }

bool TagLineEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui_->lineEdit && event->type() == QEvent::MouseButtonPress) {
    on_addButton_clicked();
    // The press is used up here, so the line itself does not react to it.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TagLineEdit::on_addButton_clicked() {
  if (popup_->isVisible()) {
    popup_->hide();
    return;
  }
  popup_->setFixedSize(std::max(200, width()), 200);
  QPoint topLeft = mapToGlobal(QPoint(0, height()));
  const QScreen* screen = QGuiApplication::screenAt(mapToGlobal(QPoint(0, 0)));
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect available = screen->availableGeometry();
  // QRect::right() is left + width - 1, hence the + 1. With an available area from 0 to 1919, a
  // pop-up 200 wide at 1800 would end at 2000, so it moves to 1920 - 200 = 1720.
  if (topLeft.x() + popup_->width() > available.right() + 1) topLeft.setX(available.right() + 1 - popup_->width());
  if (topLeft.y() + popup_->height() > available.bottom() + 1) {
    // Without room below, the pop-up goes above the widget: an upper edge at 900 gives 900 - 200 =
    // 700.
    topLeft.setY(mapToGlobal(QPoint(0, 0)).y() - popup_->height());
  }
  popup_->move(topLeft);
  popup_->show();
}

void TagLineEdit::onListSelectionChanged() {
  QStringList names;
  const auto& dictionary = popup_->getDictionary();
  // The set runs in ascending ids, so the names follow the ids, whatever the order of the rows.
  for (std::int32_t id : popup_->getCheckedTags()) {
    names << (dictionary ? QString::fromStdString(dictionary->getFilter(id).getName()) : QString());
  }
  ui_->lineEdit->setText(names.join(", "));
}

#include "Storage/StorageObjectComboBox.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>

#include <utility>

#include "Storage/StorageObjectListWidget.h"
#include "ui_StorageObjectComboBox.h"

namespace {

/// A press right after the pop-up closed (the press that closed it) does not reopen it.
const int kComboBoxClosingGuardMs = 60;

}  // namespace

StorageObjectComboBox::StorageObjectComboBox(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::StorageObjectComboBox>()), nullptrName_(" < None >") {
  ui_->setupUi(this);
  popup_ = new StorageObjectListWidget(this);
  popup_->setWindowFlags(Qt::Popup);
  popup_->setFocusPolicy(Qt::NoFocus);
  popup_->setFocusProxyWidget(ui_->lineEdit);
  connect(popup_, &StorageObjectListWidget::currentObjectChanged, this, &StorageObjectComboBox::onCurrentObjectChanged);
  connect(popup_, &StorageObjectListWidget::objectClicked, this, &StorageObjectComboBox::onObjectClicked);
  ui_->label->installEventFilter(this);
  ui_->lineEdit->installEventFilter(this);
  popup_->installEventFilter(this);
  fitNullptrName();
  showText(nullptrName_);
  ui_->lineEdit->setStyleSheet(styleSheet());
  connect(ui_->lineEdit, &QLineEdit::textEdited, this, &StorageObjectComboBox::onFilterEdited);
}

StorageObjectComboBox::~StorageObjectComboBox() = default;

void StorageObjectComboBox::fitNullptrName() {
  // The text for no object is the program's own and says what to do: it always shows whole.
  // A line edit keeps two pixels on either side of its text.
  const QMargins margins = ui_->lineEdit->textMargins();
  ui_->lineEdit->setMinimumWidth(ui_->lineEdit->fontMetrics().horizontalAdvance(nullptrName_) + 4 + margins.left() +
                                 margins.right());
}

void StorageObjectComboBox::showText(const QString& text) {
  ui_->lineEdit->setText(text);
  ui_->lineEdit->setCursorPosition(0);
}

void StorageObjectComboBox::setObjects(tavri::ms::StorageObjectPtrList objects, tavri::ms::StorageObjectPtr current) {
  currentObject_ = current;
  popup_->setObjects(std::move(objects));
  if (!popup_->containsObject(current)) popup_->setCurrentObject(tavri::ms::StorageObjectPtr());
}

void StorageObjectComboBox::setCurrentObject(tavri::ms::StorageObjectPtr object) {
  popup_->setCurrentObject(object);
  currentObject_ = std::move(object);
}

void StorageObjectComboBox::setCurrentObjectById(const std::string& id) { popup_->setCurrentObject(id); }

void StorageObjectComboBox::setCurrentIndex(size_t row) { popup_->setCurrentObject(row); }

void StorageObjectComboBox::addObject(tavri::ms::StorageObjectPtr object) {
  popup_->addObject(std::move(object));
  reselectCurrentObject();
}

void StorageObjectComboBox::removeObject(const std::string& id) {
  popup_->removeObject(id);
  reselectCurrentObject();
}

void StorageObjectComboBox::reselectCurrentObject() {
  if (!currentObject_ || !popup_->containsObject(currentObject_)) return;
  const QSignalBlocker blocker(popup_);
  popup_->setCurrentObject(currentObject_);
}

void StorageObjectComboBox::updateObject(const std::string& id) {
  popup_->updateTagList(id);
  reselectCurrentObject();
  if (currentObject_ && currentObject_->getId() == id) {
    showText(QString::fromStdString(currentObject_->getName().toString()));
  }
}

void StorageObjectComboBox::updateAllObjects() {
  popup_->updateTagList();
  reselectCurrentObject();
  if (currentObject_) showText(QString::fromStdString(currentObject_->getName().toString()));
}

void StorageObjectComboBox::setNullptrName(const QString& name) {
  nullptrName_ = name;
  fitNullptrName();
  popup_->setNullptrName(name);
  if (!popup_->getCurrentObject()) showText(name);
}

void StorageObjectComboBox::setSuffix(const QString& suffix) {
  suffix_ = suffix.isEmpty() ? QString() : " " + suffix;
  const auto current = popup_->getCurrentObject();
  showText(current ? QString::fromStdString(current->getName().toString()) + suffix_ : nullptrName_);
}

tavri::ms::StorageObjectPtr StorageObjectComboBox::getCurrentObject() const { return popup_->getCurrentObject(); }

QString StorageObjectComboBox::getText() const { return ui_->lineEdit->text(); }

void StorageObjectComboBox::showPopup() {
  if (!isEnabled()) return;
  popup_->setFixedSize(width() >= 300 ? width() : 300, 150);
  popup_->setFilterString(QString());
  QRect placed(mapToGlobal(QPoint(0, height())), popup_->size());
  QScreen* screen = this->screen();
  if (screen) {
    const QRect available = screen->availableGeometry();
    if (placed.right() > available.right()) placed.moveRight(available.right());
    if (placed.bottom() > available.bottom()) placed.moveBottom(mapToGlobal(QPoint(0, 0)).y() - 1);
  }
  popup_->move(placed.topLeft());
  popup_->show();
}

void StorageObjectComboBox::onCurrentObjectChanged(tavri::ms::StorageObjectPtr obj) {
  // Keyboard moves in the open pop-up change only the highlight.
  if (popup_->isVisible()) return;
  const QModelIndex source = popup_->getCurrentSourceIndex();
  const QModelIndex row = source.sibling(source.row(), 0);
  showText(obj ? row.data(Qt::DisplayRole).toString() + suffix_ : nullptrName_);
  ui_->lineEdit->setFont(row.data(Qt::FontRole).value<QFont>());
  const QColor color = row.data(Qt::ForegroundRole).value<QColor>();
  QPalette palette = ui_->lineEdit->palette();
  palette.setColor(QPalette::Text, color.isValid() ? color : QPalette().color(QPalette::Text));
  ui_->lineEdit->setPalette(palette);
  setToolTip(popup_->getCurrentToolTip());
  currentObject_ = obj;
  Q_EMIT currentObjectChanged(obj);
}

void StorageObjectComboBox::onObjectClicked(tavri::ms::StorageObjectPtr obj) {
  hidePopup();
  ui_->lineEdit->clearFocus();
  onCurrentObjectChanged(std::move(obj));
}

void StorageObjectComboBox::onFilterEdited(QString str) {
  // Shown first: a search that hides the highlighted row moves only the highlight, not the choice.
  // Typing into the closed box opens the pop-up below it, where a press opens it.
  if (!popup_->isVisible()) showPopup();
  popup_->setFilterString(str);
}

void StorageObjectComboBox::onDropDownClosed() { dropDownClosing_ = false; }

void StorageObjectComboBox::openPopup() {
  showPopup();
  ui_->lineEdit->setFocus();
  ui_->lineEdit->selectAll();
}

void StorageObjectComboBox::hidePopup() {
  if (!popup_->isVisible()) return;
  // Closed by a choice or a key, not by a press outside it: no press is on its way that the
  // guard would have to keep from reopening it, and a click right after Escape opens it again.
  const QScopedValueRollback<bool> hiding(hidingPopup_, true);
  popup_->hide();
}

bool StorageObjectComboBox::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (watched != ui_->lineEdit && watched != ui_->label) return false;
      if (!popup_->isVisible() && !dropDownClosing_) openPopup();
      return true;
    case QEvent::Hide:
      if (watched == popup_ && !hidingPopup_) {
        dropDownClosing_ = true;
        QTimer::singleShot(kComboBoxClosingGuardMs, this, &StorageObjectComboBox::onDropDownClosed);
      }
      return false;
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
          if (popup_->getCurrentSourceIndex().isValid()) {
            onObjectClicked(popup_->getCurrentObject());
            return true;
          }
          [[fallthrough]];
        case Qt::Key_Escape:
          popup_->setFilterString(QString());
          popup_->setCurrentObject(currentObject_);
          onObjectClicked(currentObject_);
          return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
          // Open, the highlight moves; closed, the choice does (the pop-up's current row is the
          // choice then). Consumed: neither the line edit's cursor nor the dialog sees the key.
          popup_->injectViewEvent(event);
          return true;
        default:
          // Typed characters edit the search text, which opens the pop-up.
          if (watched == ui_->lineEdit) return false;
          ui_->lineEdit->setFocus();
          return QCoreApplication::sendEvent(ui_->lineEdit, event);
      }
    }
    default:
      return false;
  }
}

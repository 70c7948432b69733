#pragma once

#include <memory>
#include <QString>
#include <QWidget>

#include <string>

#include "Storage/StorageObjectMetaTypes.h"

class StorageObjectListWidget;

namespace Ui {
class StorageObjectComboBox;
}

/// The one-line chooser of a stored object: a line edit with a drop-down arrow whose pop-up is
/// a StorageObjectListWidget. Typing searches the pop-up; a click, Return or Enter chooses the
/// highlighted row; Escape keeps the choice. Keyboard moves in the open pop-up change only the
/// highlight, not the choice; in the closed box they change the choice.
class StorageObjectComboBox : public QWidget {
  Q_OBJECT

public:
  explicit StorageObjectComboBox(QWidget* parent = nullptr);
  ~StorageObjectComboBox() override;

  /// The pop-up lists the objects. When it does not hold that very pointer, its null entry
  /// (or its first row) becomes the choice and is announced; otherwise callers follow with
  /// setCurrentObject.
  void setObjects(tavri::ms::StorageObjectPtrList objects, tavri::ms::StorageObjectPtr current);
  void setCurrentObject(tavri::ms::StorageObjectPtr object);
  void setCurrentObjectById(const std::string& id);
  void setCurrentIndex(size_t row);
  void addObject(tavri::ms::StorageObjectPtr object);
  void removeObject(const std::string& id);
  /// Refreshes the object's row; the current object shows its name as now stored, without suffix.
  void updateObject(const std::string& id);
  void updateAllObjects();
  void setNullptrName(const QString& name);
  /// Shown after the chosen object's name, with one blank before it.
  void setSuffix(const QString& suffix);
  /// The pop-up's current row; while the pop-up is open, the highlighted one.
  tavri::ms::StorageObjectPtr getCurrentObject() const;
  QString getText() const;
  /// Opens the pop-up below the box (above it near the screen's bottom), at least 300 wide.
  void showPopup();

  StorageObjectListWidget* getPopup() const { return popup_; }

Q_SIGNALS:
  /// The choice was made in the pop-up, also when it is the same object again.
  void currentObjectChanged(tavri::ms::StorageObjectPtr object);

public Q_SLOTS:
  void onCurrentObjectChanged(tavri::ms::StorageObjectPtr obj);
  void onObjectClicked(tavri::ms::StorageObjectPtr obj);
  void onFilterEdited(QString str);
  void onDropDownClosed();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  /// Selects the current object's row again after the pop-up rebuilt its rows, quietly.
  void reselectCurrentObject();
  /// The line edit at least as wide as the text for no object.
  void fitNullptrName();
  /// Shows the text from its start: a field narrower than the name shows how it begins.
  void showText(const QString& text);
  /// Opens the pop-up for the user's input: the line edit gets the focus, its text selected.
  void openPopup();
  /// Hides the pop-up after a choice or a key; the press guard stays off.
  void hidePopup();

  std::unique_ptr<Ui::StorageObjectComboBox> ui_;
  bool dropDownClosing_ = false;
  bool hidingPopup_ = false;
  StorageObjectListWidget* popup_ = nullptr;
  tavri::ms::StorageObjectPtr currentObject_;
  QString nullptrName_;
  QString suffix_;

};

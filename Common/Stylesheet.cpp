/*
 * Holds the style sheet as one constant, built from adjacent literals that the compiler joins, and
 * hands it out as a QString. A sheet set on a window also applies to its child widgets, so the
 * rules by type, such as those for QToolButton, reach the matching widgets inside it. Among
 * equally specific rules the later one wins, so the order of the property rules matters: a row
 * with both legendItem and activeLegendItem set takes the 1px border of the later rule and keeps
 * the 5px padding of the first.
 */
#include "Common/Stylesheet.h"

namespace tavrilab {

namespace {

// Rules 1 to 4 select the legend rows of the side panels by the properties they set on
// themselves; the arrows are the program's compiled-in images.
const char* const stylesheetText =
    "*[legendItem=\"true\"] {border: 0px solid #cccccc; border-left-width: 0px; "
    "border-right-width: 0px; border-top-width: 0px; padding: 5px;}"
    "*[alternatingLegendItem=\"true\"] {background-color: #f6f6f6;}"
    "*[activeLegendItem=\"true\"] { "
    "background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, "
    "stop:0 rgba(253, 254, 255, 255), stop:0.85 rgba(237, 245, 255, 255), "
    "stop:1 rgba(243, 248, 255, 255)); "
    "border: 1px solid #b9d7fc; border-radius: 5px; border-left-width: 1px; "
    "border-right-width: 1px; border-top-width: 1px;}"
    "*[legendItemEditWidget=\"true\"] {border: none;}"
    "QToolButton {border: none; padding: 2px;}"
    "QToolButton:hover {border: 1px solid #8f8f91; border-radius: 3px; padding: 2px;}"
    "QToolButton:checked {border: 1px solid #8f8f91; border-radius: 3px; "
    "padding: 2px; background-color: #cccccc;}"
    "QToolButton:pressed {border: 1px solid #8f8f91; border-radius: 3px; "
    "padding: 2px; background-color: #cccccc;}"
    "QComboBox {border: 1px solid gray; padding: 1px 4px 1px 3px;}"
    "QComboBox:editable {background: white;}"
    "QComboBox:!editable, QComboBox:drop-down:editable {background: white;}"
    "QComboBox:!editable:on, QComboBox:drop-down:editable:on {background: white;}"
    "QComboBox:on {padding-top: 3px; padding-left: 4px;}"
    "QComboBox:drop-down {subcontrol-origin: padding; subcontrol-position: top right; "
    "width: 15px; border-top-right-radius: 3px; border-bottom-right-radius: 3px;}"
    "QComboBox:down-arrow {image: url(:/Menus/DropDown);}"
    "QComboBox:down-arrow:on {}"
    "QScrollBar:vertical {border: 2px solid #f0f0f0; background: #f0f0f0; "
    "width: 15px; margin-left: 0px; margin-right: 0px; margin-top: 12px; "
    "margin-bottom: 12px;}"
    "QScrollBar:handle:vertical {background: #cccccc; min-height: 20px;}"
    "QScrollBar:handle:vertical:hover {background: grey;}"
    "QScrollBar:add-line:vertical {background: #f0f0f0; height: 15px; "
    "subcontrol-position: bottom; subcontrol-origin: margin;}"
    "QScrollBar:sub-line:vertical {background: #f0f0f0; height: 15px; "
    "subcontrol-position: top; subcontrol-origin: margin;}"
    "QScrollBar:horizontal {border: 2px solid #f0f0f0; background: #f0f0f0; "
    "height: 15px; margin-left: 12px; margin-right: 12px; margin-top: 0px; "
    "margin-bottom: 0px;}"
    "QScrollBar:handle:horizontal {background: #cccccc; min-width: 20px;}"
    "QScrollBar:handle:horizontal:hover {background: grey;}"
    "QScrollBar:add-line:horizontal {background: #f0f0f0; width: 15px; "
    "subcontrol-position: right; subcontrol-origin: margin;}"
    "QScrollBar:sub-line:horizontal {background: #f0f0f0; width: 15px; "
    "subcontrol-position: left; subcontrol-origin: margin;}"
    "QScrollBar:up-arrow {image: url(:/Menus/ScrollUp); width: 11px; height: 11px;}"
    "QScrollBar:down-arrow {image: url(:/Menus/ScrollDown); width: 11px; "
    "height: 11px;}"
    "QScrollBar:left-arrow {image: url(:/Menus/ScrollLeft); width: 11px; "
    "height: 11px;}"
    "QScrollBar:right-arrow {image: url(:/Menus/ScrollRight); width: 11px; "
    "height: 11px;}"
    "QScrollBar:add-page, QScrollBar:sub-page {background: none;}"
    "QAbstractItemView:item:selected {color: black; background-color:#cde8ff;}"
    "QMessageBox {messagebox-text-interaction-flags: 5;}";

}  // namespace

// The parent governs only the object's lifetime; the text does not depend on it, and the object
// keeps no state of its own.
Stylesheet::Stylesheet(QObject* parent) : QObject(parent) {}

QString Stylesheet::getStylesheet() const {
  // Latin-1 maps each byte to one character, which suits the plain ASCII text above; a character
  // outside Latin-1 added there would come out garbled. Qt evaluates the property selectors when
  // it polishes a widget, so a legend property changed later shows only after the widget's style
  // is polished again or the sheet is set anew.
  return QString::fromLatin1(stylesheetText);
}

}  // namespace tavrilab

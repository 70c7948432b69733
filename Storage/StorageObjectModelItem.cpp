/*
 * Holds one row of a table or tree of stored objects. Texts, icon and attribute values are copied
 * from the object, so that drawing a row need not ask the storage; refresh and refreshAttribute
 * renew the copies and report whether one differed. After setObject, setNullptrName or setShowDate
 * the texts are old until refresh runs. The attribute columns live in five parallel vectors, where
 * one position describes one column. setData also writes names and dates back to the object, and
 * icons and value texts are cached across rows.
 */
#include "Storage/StorageObjectModelItem.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QStringList>

#include <exception>
#include <map>
#include <string>
#include <utility>

#include "Common/ColorIcons.h"
#include "Storage/StorageObjectDescription.h"
#include "Storage/StorageObjectItemRole.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueFactory.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/Region.h"
#include "tavri/utils/tagging/StorageDictionary.h"

namespace {

const char kStorageObjectModelItemNone[] = " < None >";
/// Tool tips list this many input objects per list.
const int kStorageObjectModelItemToolTipLimit = 3;

QString storageObjectModelItemText(const std::string& text) { return QString::fromStdString(text); }

// Every record starts with this name for no object: one shared text, not one per row of a tree.
const QString& storageObjectModelItemNoneText() {
  static const QString none = QString::fromLatin1(kStorageObjectModelItemNone);
  return none;
}

QHash<QString, QPixmap>& storageObjectModelItemIcons() {
  static QHash<QString, QPixmap> icons;
  return icons;
}

void storageObjectModelItemDropIcons() { storageObjectModelItemIcons().clear(); }

// Rows of one colour share its icon: a project's region tree has thousands of rows and few
// colours. Dropped with the application, whose pixmaps they are.
QPixmap storageObjectModelItemIcon(const QString& colorName) {
  auto& icons = storageObjectModelItemIcons();
  const auto found = icons.constFind(colorName);
  if (found != icons.constEnd()) return *found;
  // Keeps the cache bounded. Rows hold their own pixmaps, so emptying it changes nothing on show.
  if (icons.size() >= 1024) icons.clear();
  // Registered each time the cache starts empty: the routine goes with the application that ends,
  // so a later application needs it again. After an overflow it merely clears twice.
  if (icons.isEmpty()) qAddPostRoutine(storageObjectModelItemDropIcons);
  const QPixmap icon = createColorIcon(12, 12, QColor(colorName)).pixmap(12, 12);
  icons.insert(colorName, icon);
  return icon;
}

// Thousands of rows show one value: its text is made once per value type and stored name.
QString storageObjectModelItemValueText(const tavri::ms::AttributeValueRegion& value) {
  // By the value's type and name, which the text is made from. A new column asks for every row
  // of a tree, 10^4 rows sharing a few values: the key is made without Qt's strings.
  thread_local std::map<std::pair<int, std::string>, QString> texts;
  // A value without an attribute gets type -1. A renamed value makes a new key, so its old text is
  // not found for it.
  const auto& attribute = value.getAttributeRegion();
  std::pair<int, std::string> key(attribute ? static_cast<int>(attribute->getValueType()) : -1,
                                  value.getName().toString());
  const auto found = texts.find(key);
  if (found != texts.end()) return found->second;
  if (texts.size() >= 4096) texts.clear();
  const QString text = storageObjectModelItemText(value.getValue()->toString());
  texts.emplace(std::move(key), text);
  return text;
}

bool storageObjectModelItemChange(QString& field, const QString& value) {
  if (field == value) return false;
  field = value;
  return true;
}

}  // namespace

StorageObjectModelItem::StorageObjectModelItem() : nullptrName_(storageObjectModelItemNoneText()) {}

StorageObjectModelItem::StorageObjectModelItem(tavri::ms::StorageObjectPtr object,
                                               std::shared_ptr<StorageDictionary> dictionary)
    : object_(std::move(object)), nullptrName_(storageObjectModelItemNoneText()), dictionary_(std::move(dictionary)) {
  refresh();
}

// Name, id, date and icon stay those of the former object until refresh; only the tool tip is
// marked to be built again.
void StorageObjectModelItem::setObject(tavri::ms::StorageObjectPtr object) {
  object_ = std::move(object);
  toolTipKnown_ = false;
}

void StorageObjectModelItem::setDictionary(std::shared_ptr<StorageDictionary> dictionary) {
  dictionary_ = std::move(dictionary);
  toolTipKnown_ = false;
}

void StorageObjectModelItem::setNullptrName(const QString& name) { nullptrName_ = name; }

void StorageObjectModelItem::setShowDate(bool showDate) { showDate_ = showDate; }

void StorageObjectModelItem::setColor(const QColor& color) { color_ = color; }

// Column 0 is the name, column 1 the date when showDate_ is set, and the attributes follow the
// fixed columns: with two of these, column 3 is position 1. Tool tip and id are the same in every
// column.
QVariant StorageObjectModelItem::data(const QModelIndex& index, int role) const {
  const int column = index.column();
  const int position = column - fixedColumns();
  const bool attributeColumn = position >= 0 && position < static_cast<int>(attributes_.size());
  const bool dateColumn = showDate_ && column == 1;
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      if (column == 0) return name_;
      if (dateColumn) return date_;
      if (attributeColumn) return valueTexts_[static_cast<std::size_t>(position)];
      return QVariant();
    case Qt::DecorationRole:
      return column == 0 ? QVariant(icon_) : QVariant();
    case Qt::ToolTipRole:
      return toolTip();
    case Qt::FontRole: {
      if (column == 0) return font_;
      QFont font;
      if (attributeColumn && !valueEditable_[static_cast<std::size_t>(position)]) font.setItalic(true);
      return font;
    }
    case Qt::TextAlignmentRole:
      return static_cast<int>(Qt::AlignLeft);
    case Qt::ForegroundRole: {
      // Values that cannot be edited here (inherited, or of a fixed attribute) are greyed.
      const QColor color = attributeColumn && !valueEditable_[static_cast<std::size_t>(position)]
                               ? QColor(90, 90, 90)
                               : color_;
      return color.isValid() ? QVariant(color) : QVariant();
    }
    case Qt::CheckStateRole:
      // The model decides through flags which cells have a box; an invalid value draws none.
      if (!(index.flags() & Qt::ItemIsUserCheckable)) return QVariant();
      if (checked_) return static_cast<int>(Qt::Checked);
      // The row's own mark wins; marked descendants show only while the row itself is unmarked.
      return static_cast<int>(checkedDescendants_ > 0 ? Qt::PartiallyChecked : Qt::Unchecked);
    case ObjectIdRole:
      return id_;
    case ValueChoicesRole: {
      QStringList choices;
      if (!attributeColumn) return choices;
      const auto& attribute = attributes_[static_cast<std::size_t>(position)];
      // A BOOL attribute offers both words whatever values it has; the others offer the names of
      // their present values, read at each request.
      if (valueTypes_[static_cast<std::size_t>(position)] == static_cast<int>(tavri::ms::AttributeRegionValueType::BOOL)) {
        return QStringList{"true", "false"};
      }
      for (const auto& value : attribute->getValues()) choices << storageObjectModelItemText(value->getName().toString());
      return choices;
    }
    case SortKeyRole:
      return sortKey(index);
    case ValueEditableRole:
      return attributeColumn ? QVariant(static_cast<bool>(valueEditable_[static_cast<std::size_t>(position)]))
                             : QVariant();
    case RegionPathRole:
      if (!std::dynamic_pointer_cast<tavri::ms::AbstractRegion>(object_)) return QVariant();
      if (column == 0) return regionPath();
      return data(index, Qt::DisplayRole);
    default:
      return QVariant();
  }
}

// The key for sorting and searching. Text columns join the shown text and the id, so equal names
// stand in the order of their ids and a search finds either. NUMBER columns give a double, so that
// 9 comes before 10.
QVariant StorageObjectModelItem::sortKey(const QModelIndex& index) const {
  const QVariant display = data(index, Qt::DisplayRole);
  // Also keeps valueTypes_ in range below: a column past the last attribute has no display value
  // and ends here.
  if (!display.isValid()) return QVariant();
  // Sorts below every printable character: a search never matches across text and id.
  const QString separator(255, QChar(1));
  const int position = index.column() - fixedColumns();
  if (position >= 0 &&
      valueTypes_[static_cast<std::size_t>(position)] == static_cast<int>(tavri::ms::AttributeRegionValueType::NUMBER)) {
    // The id's last four digits follow the value's own digits, so equal values still sort by object.
    QString digits;
    // For an id with the digits 120042 the tail is 0042. The text 3.5 is padded to 3.5000000000,
    // and the key becomes 3.50000000000042.
    for (const QChar c : id_) {
      if (c.isDigit()) digits += c;
    }
    if (digits.size() > 4) digits = digits.right(4);
    QString text = display.toString();
    // Whole numbers need the point first, or the zeros and the id's digits would enlarge the
    // value: 7 becomes 7.0000000000.
    if (!text.contains('.')) text += '.';
    while (text.size() - text.indexOf('.') - 1 < 10) text += '0';
    return (text + digits).toDouble();
  }
  return display.toString() + separator + id_;
}

// Climbs to the topmost parent and puts each name in front: V1/, then Cortex/V1/, then
// Brain/Cortex/V1/, whose last slash is cut. An object that is no region gives an empty path.
QString StorageObjectModelItem::regionPath() const {
  QString path;
  for (auto region = std::dynamic_pointer_cast<tavri::ms::AbstractRegion>(object_); region;
       region = region->getParent()) {
    path = storageObjectModelItemText(region->getName().toString()) + "/" + path;
  }
  path.chop(1);
  return path;
}

// False means that the value was the same or was not accepted. Tool tip, font, colour and check
// mark belong to the whole row, whatever the column; attribute values cannot be set here.
bool StorageObjectModelItem::setData(const QModelIndex& index, const QVariant& value, int role) {
  switch (role) {
    case Qt::ToolTipRole:
      // Builds the text first, which sets toolTipKnown_; otherwise the next reading would build it
      // over the one given here. A later refresh replaces the given text.
      toolTip();
      return storageObjectModelItemChange(toolTip_, value.toString());
    case Qt::FontRole: {
      const QFont font = value.value<QFont>();
      if (font == font_) return false;
      font_ = font;
      return true;
    }
    case Qt::ForegroundRole: {
      const QColor color = value.value<QColor>();
      if (color == color_) return false;
      color_ = color;
      return true;
    }
    case Qt::CheckStateRole: {
      const bool checked = value.toInt() == Qt::Checked;
      if (checked == checked_) return false;
      checked_ = checked;
      return true;
    }
    default:
      break;
  }
  if (role == Qt::DecorationRole && index.column() == 0) {
    icon_ = value.value<QPixmap>();
    return true;
  }
  const QString text = value.toString();
  if (index.column() == 0) {
    if (!object_) return false;
    if (const auto attribute = std::dynamic_pointer_cast<tavri::ms::AttributeRegion>(object_)) {
      name_ = text;
      try {
        // The stored name is the one makeUniqueName returns and may differ from the typed text,
        // which name_ shows until the next refresh.
        attribute->setName(tavri::ms::AttributeRegion::makeUniqueName(object_->getStorage(), text.toStdString() + " %i"));
      } catch (const std::exception&) {
        return false;
      }
      return true;
    }
    // name_ follows only after setName went through, so a name refused by an exception leaves the
    // cell as it was.
    try {
      object_->setName(text.toStdString());
    } catch (const std::exception&) {
      return false;
    }
    name_ = text;
    return true;
  }
  if (index.column() == 1 && showDate_) {
    date_ = text;
    if (object_) object_->setMetaValue("Date", text.toStdString());
    return true;
  }
  return false;
}

// Copies the object's present state and returns whether a copy differed. A row without an object
// reports a change each time, without comparing.
bool StorageObjectModelItem::refresh() {
  if (!object_) {
    name_ = nullptrName_;
    type_ = kStorageObjectModelItemNone;
    id_.clear();
    date_.clear();
    icon_ = QPixmap();
    toolTip_.clear();
    toolTipKnown_ = true;
    return true;
  }
  bool changed = false;
  // These lines use |= because || would stop at the first difference and leave the later fields
  // old.
  changed |= storageObjectModelItemChange(name_, storageObjectModelItemText(object_->getName().toString()));
  changed |= storageObjectModelItemChange(id_, storageObjectModelItemText(object_->getId()));
  changed |= storageObjectModelItemChange(type_, storageObjectModelItemText(object_->getType()));
  changed |= storageObjectModelItemChange(date_, showDate_ ? storageObjectModelItemText(object_->getMetaValue("Date"))
                                                           : QString());
  for (const auto& attribute : attributes_) changed |= refreshAttribute(*attribute);
  if (const auto region = std::dynamic_pointer_cast<tavri::ms::AbstractRegion>(object_)) {
    const QPixmap icon = storageObjectModelItemIcon(storageObjectModelItemText(region->getColor()));
    // Comparing pictures is the costly test, so it runs only while nothing else has changed.
    // Objects that are no regions keep the icon given through setData.
    if (!changed) changed = icon_.isNull() || icon.toImage() != icon_.toImage();
    icon_ = icon;
  }
  // A tool tip nobody has read yet cannot be seen to change: it is built when asked for.
  if (toolTipKnown_) {
    // A tool tip that was read before is built again at once, to compare it with the old one.
    toolTipKnown_ = false;
    const QString old = toolTip_;
    changed |= toolTip() != old;
  }
  return changed;
}

const QString& StorageObjectModelItem::toolTip() const {
  if (!toolTipKnown_) {
    toolTip_ = object_ ? StorageObjectDescription(object_, dictionary_.get(), kStorageObjectModelItemToolTipLimit).toHtml()
                       : QString();
    toolTipKnown_ = true;
  }
  return toolTip_;
}

// Works out what one attribute column shows on this row. False means that the object, or a missing
// one, has no attribute cells; true with an empty text means an empty cell.
bool StorageObjectModelItem::computeAttributeCell(const tavri::ms::AttributeRegion& attribute,
                                                   AttributeCell& cell) const {
  cell = AttributeCell();
  cell.type = static_cast<int>(attribute.getValueType());
  // Region rows are the many: asked first.
  if (const auto* region = dynamic_cast<const tavri::ms::Region*>(object_.get())) {
    cell.value = attribute.getValueOfRegion(*region, true);
    cell.editable = attribute.hasFlag(tavri::ms::VALUE_EDITABLE) && attribute.canAddRegion(*region);
    if (cell.value) cell.text = storageObjectModelItemValueText(*cell.value);
    return true;
  }
  if (std::dynamic_pointer_cast<tavri::ms::AttributeRegion>(object_) ||
      std::dynamic_pointer_cast<tavri::ms::AttributeValueRegion>(object_)) {
    // Rows of attributes and values show something only under a predefined DATETIME attribute: a
    // date made from the object. Their other cells stay empty but exist, so the later columns keep
    // their positions.
    if (attribute.hasFlag(tavri::ms::PREDEFINED) &&
        attribute.getValueType() == tavri::ms::AttributeRegionValueType::DATETIME) {
      cell.text = storageObjectModelItemText(tavri::ms::createDateAttributeValue(object_)->toString());
    }
    return true;
  }
  return false;
}

// Cells are found by position, so the rows of one table must get their attributes in the same
// order.
void StorageObjectModelItem::addAttribute(const std::shared_ptr<tavri::ms::AttributeRegion>& attribute) {
  if (!attribute || !object_) return;
  // The search first: a row gets a column once, and the cast is the dearer test.
  if (findAttribute(attribute->getId()) >= 0 && dynamic_cast<const tavri::ms::Region*>(object_.get())) return;
  AttributeCell cell;
  if (!computeAttributeCell(*attribute, cell)) return;
  // All five vectors grow together, and removeAttribute shortens them alike.
  attributes_.push_back(attribute);
  values_.push_back(cell.value);
  valueEditable_.push_back(cell.editable);
  valueTexts_.push_back(cell.text);
  valueTypes_.push_back(cell.type);
}

bool StorageObjectModelItem::refreshAttribute(const tavri::ms::AttributeRegion& attribute) {
  const int found = findAttribute(attribute.getId());
  if (found < 0) return false;
  const auto position = static_cast<std::size_t>(found);
  AttributeCell cell;
  computeAttributeCell(attribute, cell);
  const bool regionRow = static_cast<bool>(std::dynamic_pointer_cast<tavri::ms::Region>(object_));
  bool changed = false;
  if (!regionRow) {
    changed = valueTexts_[position] != cell.text;
  } else {
    const auto& oldValue = values_[position];
    changed = valueEditable_[position] != cell.editable;
    if (oldValue || cell.value) {
      // Values are compared by id, not by pointer; one renamed under the same id is still noticed
      // by its text. Two missing values count as equal.
      const bool sameValue = oldValue && cell.value && oldValue->getId() == cell.value->getId();
      changed |= !sameValue || valueTypes_[position] != cell.type || valueTexts_[position] != cell.text;
    }
    values_[position] = cell.value;
    valueEditable_[position] = cell.editable;
    valueTypes_[position] = cell.type;
  }
  valueTexts_[position] = cell.text;
  return changed;
}

// Later attributes move up by one: with three, removing position 1 makes position 2 the new 1. A
// vector left out would show its entries under the wrong column.
void StorageObjectModelItem::removeAttribute(const tavri::ms::StorageObjectPtr& attribute) {
  if (!attribute) return;
  const int found = findAttribute(attribute->getId());
  if (found < 0) return;
  attributes_.erase(attributes_.begin() + found);
  values_.erase(values_.begin() + found);
  valueEditable_.erase(valueEditable_.begin() + found);
  valueTexts_.erase(valueTexts_.begin() + found);
  valueTypes_.erase(valueTypes_.begin() + found);
}

// Counts one column, the name, ahead of the attributes. With three attributes, position 1 gives 2,
// and an unknown or null attribute gives 4, the column after the last.
int StorageObjectModelItem::getAttributeColumn(const tavri::ms::StorageObjectPtr& attribute) const {
  const int found = attribute ? findAttribute(attribute->getId()) : -1;
  return 1 + (found < 0 ? static_cast<int>(attributes_.size()) : found);
}

// Takes a position among the attributes, not a column; one out of range counts as not editable.
bool StorageObjectModelItem::isValueEditable(int position) const {
  return position >= 0 && position < static_cast<int>(valueEditable_.size()) &&
         valueEditable_[static_cast<std::size_t>(position)];
}

// Compares ids, so another pointer to the same attribute is found too; -1 means that the row has
// no such column.
int StorageObjectModelItem::findAttribute(const std::string& id) const {
  for (std::size_t i = 0; i < attributes_.size(); ++i) {
    if (attributes_[i]->getId() == id) return static_cast<int>(i);
  }
  return -1;
}

/*
 * Shows the components of the chosen analysis as legend rows and keeps the combo box, the rows and
 * the highlighted row in step with a ComponentAnalysisModel. User actions change the model first:
 * a choice in the box sets its analysis, a click or arrow key sets the current index of its image
 * list. The rows are rebuilt and the highlight is moved when the model signals the change. Storage
 * signals of the application refill or patch the box. items_ links an image model to its row,
 * which is how clicks and highlights find their counterpart.
 */
#include "src/ModelControl/ComponentAnalysisControl.h"

#include <QEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstddef>
#include <memory>

#include "Storage/StorageObjectComboBox.h"
#include "src/Model/ComponentAnalysisImageModel.h"
#include "src/Model/SpectrumModel.h"
#include "src/Model/TransparencyModel.h"
#include "src/ModelControl/LegendItems/ComponentAnalysisLegendItem.h"
#include "src/ModelControl/toStorageObjects.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/IStorage.h"
#include "ui_ComponentAnalysisControl.h"

namespace {

constexpr int kComponentAnalysisControlDefaultHeight = 128;
// The button row's margins around its buttons.
constexpr int kComponentAnalysisControlButtonRowMargin = 11;

// A style sheet rule that depends on a property is not evaluated again when the property changes;
// unpolishing and polishing the row forces this.
void componentAnalysisControlSetActive(QWidget* section, QWidget* item, bool active) {
  item->setProperty("activeLegendItem", active);
  section->style()->unpolish(item);
  section->style()->polish(item);
}

}  // namespace

ComponentAnalysisControl::ComponentAnalysisControl(QWidget* parent, ComponentAnalysisModel* model)
    : ModelControlBase(parent), ui_(std::make_unique<Ui::ComponentAnalysisControl>()) {
  ui_->setupUi(getContentWidget());
  // The form is set up on the content widget, so Qt's connection by slot name does not reach the
  // slots of this class and the buttons are connected by hand.
  connect(ui_->makeInvisibleButton, &QToolButton::clicked, this,
          &ComponentAnalysisControl::on_makeInvisibleButton_clicked);
  connect(ui_->makeVisibleButton, &QToolButton::clicked, this, &ComponentAnalysisControl::on_makeVisibleButton_clicked);
  // Rows are later inserted at index 0, above this stretch, so spare height collects below them.
  ui_->controlLayout->insertStretch(0);
  setModel(model);
  // The section filters its own events, which is how its key releases reach eventFilter.
  installEventFilter(this);
  setTitle(tr("Component Analysis:"));
  setIcon(QPixmap(":/StorageObjects/ComponentAnalysis"));
  setDefaultHeight(kComponentAnalysisControlDefaultHeight);
}

ComponentAnalysisControl::~ComponentAnalysisControl() = default;

TavriLabModel* ComponentAnalysisControl::application() const {
  return componentAnalysisModel_ ? componentAnalysisModel_->getModel() : nullptr;
}

void ComponentAnalysisControl::setModel(ComponentAnalysisModel* model) {
  // This must run before the pointer is replaced, since application() finds the previous
  // application through the old model.
  if (componentAnalysisModel_) {
    componentAnalysisModel_->disconnect(this);
    componentAnalysisModel_->getImageModels().disconnect(this);
    // Binding again must not double the storage connections.
    if (TavriLabModel* previous = application()) previous->disconnect(this);
  }
  componentAnalysisModel_ = model;
  if (!model) return;
  TavriLabModel* app = model->getModel();
  ModelControlBase::setModel(app);
  // onModelStorageChanged rebuilds the rows itself when there is a storage; this call covers the
  // case without one.
  onModelComponentAnalysisChanged();
  onModelStorageChanged(app ? app->getStorage().get() : nullptr);
  connect(model, &ComponentAnalysisModel::componentAnalysisChanged, this,
          &ComponentAnalysisControl::onModelComponentAnalysisChanged);
  connect(&model->getImageModels(), &ModelListBase::currentChanged, this,
          &ComponentAnalysisControl::onModelCurrentComponentChanged);
  if (app) {
    connect(app, &TavriLabModel::storageChanged, this, &ComponentAnalysisControl::onModelStorageChanged);
    connect(app, &TavriLabModel::storageUpdated, this, &ComponentAnalysisControl::onStorageUpdated);
  }
}

// Rebuilds the rows from scratch rather than comparing old and new components. With a null
// analysis the list stays empty and the tool tip text is cleared.
void ComponentAnalysisControl::onModelComponentAnalysisChanged() {
  if (!componentAnalysisModel_) return;
  getObjectComboBox()->setCurrentObjectById(componentAnalysisModel_->getId());
  // The entries are guarded pointers: a row already destroyed reads as null, and deleting null
  // does nothing.
  for (auto& entry : items_) delete entry.second.data();
  items_.clear();
  currentItem_ = nullptr;

  QString text;
  if (!componentAnalysisModel_->isNull()) {
    ModelList<ComponentAnalysisImageModel>& images = componentAnalysisModel_->getImageModels();
    ModelList<SpectrumModel>& spectra = componentAnalysisModel_->getSpectrumModels();
    const std::size_t count = componentAnalysisModel_->getComponentCount();
    text = tr("Components: ") + QString::number(static_cast<qulonglong>(count));
    // The smallest count bounds the index in both lists: with 5 components, 5 images and 4 spectra
    // there are 4 rows, though the text still says 5.
    const std::size_t rows = std::min({count, images.size(), spectra.size()});
    for (std::size_t i = 0; i < rows; ++i) {
      ComponentAnalysisImageModel* image = images.at(static_cast<int>(i));
      auto* item = new ComponentAnalysisLegendItem(image, spectra.at(static_cast<int>(i)), this);
      // The last component stands on top; counted from there, every odd row is shaded.
      item->setAlternating((rows - 1 - i) % 2 == 1);
      connect(item, &LegendItem::mouseClicked, this, &ComponentAnalysisControl::onControlMouseClicked);
      // Inserting at 0 pushes the earlier rows down, so component 0 ends at the bottom. With 4
      // rows, component 3 is on top and plain, and component 2 below it is shaded.
      ui_->controlLayout->insertWidget(0, item);
      items_[image] = item;
    }
  }
  setToolTipText(text);
}

// Takes the highlight off the old row before looking up the new one. If the current image is null
// or has no row, no row is highlighted.
void ComponentAnalysisControl::onModelCurrentComponentChanged() {
  if (!componentAnalysisModel_ || componentAnalysisModel_->isNull()) return;
  if (currentItem_) componentAnalysisControlSetActive(this, currentItem_, false);
  const auto found = items_.find(componentAnalysisModel_->getImageModels().getCurrent());
  currentItem_ = found == items_.end() ? nullptr : found->second.data();
  if (currentItem_) componentAnalysisControlSetActive(this, currentItem_, true);
}

// One slot serves all rows, so the clicked one is found by comparing with sender(). The highlight
// is not set here; it follows from the list's currentChanged signal.
void ComponentAnalysisControl::onControlMouseClicked() {
  if (!componentAnalysisModel_) return;
  for (const auto& entry : items_) {
    if (entry.second.data() != sender()) continue;
    ModelList<ComponentAnalysisImageModel>& images = componentAnalysisModel_->getImageModels();
    const int index = images.indexOf(entry.first);
    if (index >= 0) images.setCurrentIndex(static_cast<std::size_t>(index));
    return;
  }
}

void ComponentAnalysisControl::onCurrentObjectChanged(tavri::ms::StorageObjectPtr obj) {
  currentItem_ = nullptr;
  if (componentAnalysisModel_) {
    // The box's empty entry is a null object; the cast keeps it null, so choosing it sets a null
    // analysis. An object of another type has the same effect.
    componentAnalysisModel_->setComponentAnalysis(std::dynamic_pointer_cast<tavri::ms::ComponentAnalysis>(obj));
  }
}

// A component is drawn as an image and as a spectrum, so both are switched together. The count is
// bounded as in onModelComponentAnalysisChanged.
void ComponentAnalysisControl::setAllVisible(bool visible) {
  if (!componentAnalysisModel_) return;
  ModelList<ComponentAnalysisImageModel>& images = componentAnalysisModel_->getImageModels();
  ModelList<SpectrumModel>& spectra = componentAnalysisModel_->getSpectrumModels();
  const std::size_t count = std::min({componentAnalysisModel_->getComponentCount(), images.size(), spectra.size()});
  for (std::size_t i = 0; i < count; ++i) {
    images.at(static_cast<int>(i))->getTransparencyModel()->setVisible(visible);
    spectra.at(static_cast<int>(i))->setVisible(visible);
  }
}

void ComponentAnalysisControl::on_makeVisibleButton_clicked() { setAllVisible(true); }

void ComponentAnalysisControl::on_makeInvisibleButton_clicked() { setAllVisible(false); }

bool ComponentAnalysisControl::eventFilter(QObject* watched, QEvent* event) {
  // The base class sees the event first and its result is returned unchanged, so the arrow keys
  // are not swallowed here.
  const bool result = ModelControlBase::eventFilter(watched, event);
  if (watched != this || event->type() != QEvent::KeyRelease || !componentAnalysisModel_) return result;
  ModelList<ComponentAnalysisImageModel>& images = componentAnalysisModel_->getImageModels();
  const int current = images.indexOf(images.getCurrent());
  // With no current component there is nothing to step from. After a step past an end, the keys
  // therefore do nothing until a component becomes current again, for example by a click.
  if (current < 0) return result;
  // No clamping: stepping past either end leaves no component current. An index of -1 wraps
  // to one far beyond the list.
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key == Qt::Key_Up) images.setCurrentIndex(static_cast<std::size_t>(current - 1));
  if (key == Qt::Key_Down) images.setCurrentIndex(static_cast<std::size_t>(current + 1));
  return result;
}

// The argument is just tested for null; the objects come from the application's storage. Without
// either, the box is emptied and the rows stay.
void ComponentAnalysisControl::onModelStorageChanged(const tavri::ms::IStorage* storage) {
  TavriLabModel* app = application();
  if (!storage || !app || !app->getStorage()) {
    getObjectComboBox()->setObjects({}, nullptr);
    return;
  }
  tavri::ms::StorageObjectPtrList objects = toStorageObjects(app->getStorage()->getComponentAnalyses());
  // The leading null gives the user an entry for choosing no analysis.
  objects.insert(objects.begin(), nullptr);
  getObjectComboBox()->setObjects(objects, nullptr);
  // Refilling replaces the box's entries, so the model's analysis has to be selected by its id
  // again.
  onModelComponentAnalysisChanged();
}

void ComponentAnalysisControl::onStorageUpdated(std::string id, std::string type,
                                                TavriLabModel::StorageUpdateType ut) {
  TavriLabModel* app = application();
  if (!app) return;
  // These updates refill the whole box, since they are not handled as a change to one entry.
  if (ut == TavriLabModel::GLOBAL || type == "AttributeRegion" || type == "AttributeValueRegion") {
    onModelStorageChanged(app->getStorage().get());
    return;
  }
  // From here on the update concerns a single analysis; other object types never appear in the
  // box. Adding fetches the object from the storage, removing needs just the id, and a change
  // refreshes all entries.
  if (type != "PCA" && type != "PLSA" && type != "NMF" && type != "LDA" && type != "SVM") return;
  if (ut == TavriLabModel::ADDED && app->getStorage()) {
    getObjectComboBox()->addObject(app->getStorage()->getObject(id));
  } else if (ut == TavriLabModel::REMOVED) {
    getObjectComboBox()->removeObject(id);
  } else if (ut == TavriLabModel::CHANGED) {
    getObjectComboBox()->updateAllObjects();
  }
}

// Adds the rows' present heights to the button row: a button 24 high and three rows of 20 give 24
// + 11 + 60 = 95. Rows already destroyed are skipped.
QSize ComponentAnalysisControl::expandedSizeHint() {
  int height = ui_->makeInvisibleButton->height() + kComponentAnalysisControlButtonRowMargin;
  for (const auto& entry : items_) {
    if (entry.second) height += entry.second->height();
  }
  return QSize(width(), height);
}

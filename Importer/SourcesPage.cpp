/*
 * Lets the user collect, arrange and check data sets on a wizard page and hands them to the shared
 * model when the page is left. Meanwhile importer_ owns the sources, while the tree and the
 * sequence view point into them; checkOutSources and checkInSources move them between model_ and
 * importer_ together with transform and image choice. A file enters through createSource, which
 * opens it, has acceptSource check it and adds it to importer_ and the tree; displaySource then
 * puts it in the view. validatePage runs the final checks, stamps the row order and stores the
 * overview image.
 */
#include "Importer/SourcesPage.h"

#include <QAbstractButton>
#include <QAction>
#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>
#include <QTreeView>
#include <QWizard>

#include <boost/format.hpp>

#include <cstdint>
#include <ctime>
#include <deque>
#include <exception>
#include <string>
#include <utility>

#include "Common/ActionDelegate.h"
#include "Common/FileDialogs.h"
#include "Common/TransformConversions.h"
#include "Common/prompts/Prompts.h"
#include "Common/showErrorBox.h"
#include "Importer/ImporterModel.h"
#include "Importer/ImzmlConfigDialog.h"
#include "Importer/ProjectTreeModel.h"
#include "Importer/RegionPropertiesDialog.h"
#include "Importer/SequenceView.h"
#include "Importer/SourcePreferenceDialog.h"
#include "Importer/SourcePropertiesDialog.h"
#include "ProgressReporting/ProgressReportDialog.h"
#include "tavri/Callback.h"
#include "tavri/ms/ImageRecord.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/algorithms/MassAxisType.h"
#include "tavri/ms/importer/StorageSource.h"
#include "tavri/ms/importer/dornet/SequenceOpenResult.h"
#include "tavri/ms/importer/dornet/createSequenceSource.h"
#include "tavri/ms/importer/dornet/sequenceOpenReason.h"
#include "tavri/ms/importer/imzml/ImzmlFileQuery.h"
#include "tavri/ms/importer/imzml/ImzmlSource.h"
#include "tavri/ms/importproject/ImportProjectEnumerations.h"
#include "tavri/ms/importproject/sourceTypeOf.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/utils/LocalClock.h"
#include "tavri/utils/Logger.h"
#include "ui_SourcesPage.h"

using tavri::ms::importer::Importer;
using tavri::ms::importer::Source;

namespace {

const tavri::utils::Logger sourcesPageLog("SourcesPage");

// No preference chosen: the raw reader, twice.
constexpr int sourcesPageNoPreference = 7;

// Names come from files and users: shown as plain text, never as markup.
void sourcesPageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
  showErrorBox(parent, icon, title, text, QMessageBox::Ok, Qt::PlainText);
}

// Gives the wording for the message in acceptSource. A value that is not exactly one of the three
// constants ends as "Unsupported".
QString sourcesPageAxisTypeName(int type) {
  switch (type) {
  case tavri::ms::algorithms::CONSTANT: return SourcesPage::tr("Constant bin width (TOF)");
  case tavri::ms::algorithms::LINEAR: return SourcesPage::tr("Linear growing bin width (TOF)");
  case tavri::ms::algorithms::SQUARE: return SourcesPage::tr("Quadratic growing bin width (FT-ICR)");
  default: return SourcesPage::tr("Unsupported");
  }
}

// The pattern needs exactly two placeholders, file name first and exception text second;
// boost::format throws when the number of arguments does not fit.
std::string sourcesPageFormat(const char* pattern, const QString& fileName, const std::exception& e) {
  return (boost::format(pattern) % fileName.toStdString() % e.what()).str();
}

// Passes everything on to the dialog's callback; a failed sequence's error gets the reason this
// build adds to the readers' words (no raw reader, a refused peak list), so the box says it.
class SourcesPageSequenceCallback : public tavri::Callback {
public:
  // Keeps target by reference, so the wrapped callback must outlive this object. createSource
  // builds it inside the function it passes to run, around the callback of a dialog that lives
  // longer.
  SourcesPageSequenceCallback(tavri::Callback& target, std::string path) : target_(target), path_(std::move(path)) {}

  bool progress(double percent) override { return target_.progress(percent); }
  void status(std::uint64_t step, std::uint64_t lastStepIndex, const std::string& text) override {
    target_.status(step, lastStepIndex, text);
  }
  void warning(const std::string& text) override { target_.warning(text); }
  void finished() override { target_.finished(); }
  bool isCancelled() override { return target_.isCancelled(); }

protected:
  // The reason goes on a line of its own below the reader's text; when there is no reason the text
  // is passed on unchanged.
  void onError(const std::string& text) override {
    const std::string reason = tavri::ms::importer::dornet::sequenceOpenReason(path_, text);
    target_.error(reason.empty() ? text : text + "\r\n" + reason);
  }

private:
  tavri::Callback& target_;
  std::string path_;
};

}  // namespace

// One such file among many is enough, so a mixed selection also brings up the preference question
// in addSource.
bool containsQsxFile(const QStringList& fileNames) {
  for (const QString& name : fileNames) {
    if (QFileInfo(name).suffix() == "qsx") return true;
  }
  return false;
}

SourcesPage::SourcesPage(std::shared_ptr<ImporterModel> model, QWidget* parent)
    : QWizardPage(parent),
      ui_(std::make_unique<Ui::SourcesPage>()),
      treeModel_(new ProjectTreeModel(this)),
      model_(std::move(model)),
      delegate_(new ActionDelegate(this)),
      contextMenu_(new QMenu(this)),
      importer_(std::make_unique<Importer>()) {
  // The form's splitter expands both ways: a horizontal splitter only prefers its height, the
  // wizard gives a page whose layout does not grow vertically just its size hint, and pages
  // have theirs ignored, so the page would be laid out 0 pixels high.
  ui_->setupUi(this);
  QTreeView& tree = *ui_->treeView;
  tree.setModel(treeModel_);
  tree.setContextMenuPolicy(Qt::CustomContextMenu);
  // The first three columns follow their contents and the fourth takes the remaining width. The
  // header's own stretching of the last section is switched off so that the modes set here decide.
  tree.header()->setStretchLastSection(false);
  for (int section = 0; section < 3; ++section) tree.header()->setSectionResizeMode(section, QHeaderView::ResizeToContents);
  tree.header()->setSectionResizeMode(3, QHeaderView::Stretch);
  tree.header()->setMinimumSectionSize(50);

  auto* edit = new QAction(QIcon(":/Menus/Edit"), tr("Edit"), this);
  delegate_->addAction(edit);
  tree.setItemDelegate(delegate_);
  QAction* deselect = contextMenu_->addAction(tr("Deselect sub regions"));
  QAction* deselectRecursively = contextMenu_->addAction(tr("Deselect sub regions recursively"));
  QAction* select = contextMenu_->addAction(tr("Select sub regions"));
  QAction* selectRecursively = contextMenu_->addAction(tr("Select sub regions recursively"));

  // The slots named on_..._clicked and on_treeView_doubleClicked have no connect here: setupUi
  // joins slots named in this way to the widgets by object name, so renaming a widget or a slot
  // breaks the link silently at compile time.
  connect(&tree, &QTreeView::customContextMenuRequested, this, &SourcesPage::onCustomContextMenuRequested);
  connect(treeModel_, &ProjectTreeModel::regionCheckStateChanged, this, &SourcesPage::onRegionCheckStateChanged);
  // The selection model is created by setModel, so this connect must stay after that call; setting
  // another model later would replace it and lose the connection.
  connect(tree.selectionModel(), &QItemSelectionModel::currentChanged, this, &SourcesPage::onCurrentSourceChanged);
  connect(ui_->sequenceView, &SequenceView::sourceClicked, this, &SourcesPage::onSequenceViewItemChanged);
  // addSource is overloaded; the empty qOverload picks the version without arguments, which asks
  // for the files.
  connect(ui_->addSequenceButton, &QToolButton::clicked, this, qOverload<>(&SourcesPage::addSource));
  connect(deselect, &QAction::triggered, this, &SourcesPage::onActionDeselectSubregionsClicked);
  connect(deselectRecursively, &QAction::triggered, this, &SourcesPage::onActionDeselectSubregionsRecursivelyClicked);
  connect(select, &QAction::triggered, this, &SourcesPage::onActionSelectSubregionsClicked);
  connect(selectRecursively, &QAction::triggered, this, &SourcesPage::onActionSelectSubregionsRecursivelyClicked);
  connect(edit, &QAction::triggered, this, &SourcesPage::onDelegateEditActionTriggered);
}

SourcesPage::~SourcesPage() {
  // The view's items and the tree's rows point into the sources: they go first.
  ui_->sequenceView->clear();
  treeModel_->clear();
}

SequenceView& SourcesPage::getSequenceView() const { return *ui_->sequenceView; }

// Used by initializePage to keep these buttons from leaving the page while sources are being moved
// or loaded. A page that is not in a wizard has no buttons, and the call does nothing.
void SourcesPage::setWizardButtonsEnabled(bool enabled) {
  QWizard* owner = wizard();
  if (!owner) return;
  for (QWizard::WizardButton which : {QWizard::BackButton, QWizard::NextButton, QWizard::CancelButton}) {
    if (QAbstractButton* button = owner->button(which)) button->setEnabled(enabled);
  }
}

// Region rows carry the source they belong to, so this works at any depth of the tree; an invalid
// index gives null.
SourcesPage::SourceId SourcesPage::sourceOf(const QModelIndex& index) const {
  return index.isValid() ? ProjectTreeModel::nodeOf(index)->source : nullptr;
}

// Sources already in the model take precedence over the initial files, which are opened only when
// the model is empty. Coming back to the page therefore restores the earlier state instead of
// loading the files again.
void SourcesPage::initializePage() {
  sourcesPageLog.info() << "Initializing SourcesPage";
  setWizardButtonsEnabled(false);
  if (!model_->isEmpty()) {
    checkOutSources();
    ui_->sequenceView->resetZoom();
    Q_EMIT completeChanged();
  } else if (!initialFiles_.isEmpty()) {
    addSource(initialFiles_);
  }
  setWizardButtonsEnabled(true);
}

// QWizard calls this when the user goes back. The sources return to the model, from which
// initializePage fetches them on the next visit.
void SourcesPage::cleanupPage() { checkInSources(); }

// Moves each source from the model into importer_ and rebuilds its row and view item. Inverse of
// checkInSources; validatePage and cleanupPage count on the pair to carry transform and image
// index across.
void SourcesPage::checkOutSources() {
  sourcesPageLog.info() << "Checking-out sources from model";
  ui_->sequenceView->setTilingEnabled(false);
  for (SourceId oldId : model_->getSourceIds()) {
    // Transform and image index are stored in the model under the old id, so they are read before
    // removeSource takes the source out.
    const tavri::ms::TransformMatrix transform = model_->getSourceTransform(oldId);
    const std::optional<int> imageIndex = model_->getSourceImageIndex(oldId);
    std::unique_ptr<Source> source = model_->removeSource(oldId);
    // The raw pointer is kept because the unique_ptr is empty after the move, while the tree still
    // needs the source.
    Source* held = source.get();
    const SourceId id = importer_->addSource(std::move(source));
    importer_->setSourceTransform(id, transform);
    treeModel_->addSource(held, QString());
    displaySource(id);
    // The view can place an item only once displaySource has added it, so transform and image
    // index follow that call. Without a stored image index the view keeps its own choice.
    ui_->sequenceView->setWorldTransform(id, toQTransform(transform));
    if (imageIndex) ui_->sequenceView->setImageIndex(id, *imageIndex);
  }
  sourcesPageLog.info() << "Successfully checked-out sources";
}

// Moves each source from importer_ back into the model, then empties view and tree. Afterwards the
// page holds no sources, so whoever wants to go on working with it must call checkOutSources, as
// saving does.
void SourcesPage::checkInSources() {
  sourcesPageLog.info() << "Checking-in sources to model";
  for (SourceId id : importer_->getSources()) {
    // Both values are looked up under the importer's id and must be read before takeSource gives
    // the source away. The model returns its own id, under which they are stored again.
    const tavri::ms::TransformMatrix transform = importer_->getSourceTransform(id);
    const int imageIndex = ui_->sequenceView->getImageIndex(id);
    const SourceId modelId = model_->addSource(importer_->takeSource(id));
    model_->setSourceTransform(modelId, transform);
    model_->setSourceImageIndex(modelId, imageIndex);
  }
  // Cleared only after the loop, because getImageIndex still asks the view for each source.
  ui_->sequenceView->clear();
  treeModel_->clear();
  sourcesPageLog.info() << "Successfully checked-in sources";
}

// The id must already be held by importer_, since the view receives both and keeps its item tied
// to them.
void SourcesPage::displaySource(SourceId id) {
  sourcesPageLog.info() << "Displaying source";
  ui_->sequenceView->addSource(importer_.get(), id);
}

// Returning false keeps the wizard on this page with the sources still in importer_. Overlapping
// data sets are only a question to the user, whereas a data set without selected spectra stops the
// import. The stamps may already be written when that check fails; the next attempt simply writes
// new ones.
bool SourcesPage::validatePage() {
  sourcesPageLog.info() << "Validating SourcesPage";
  if (ui_->sequenceView->hasIntersections()) {
    sourcesPageLog.info() << "Showing intersecting sequences dialog";
    const auto answer = prompts().warning(
        this, tr("Warning"),
        tr("Some of the data sets do intersect. These are marked in red.You can remove these intersections by moving "
           "them or continue.\nContinue with intersected source files?"),
        QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::No) {
      sourcesPageLog.info() << "User selected do no continue";
      return false;
    }
  }

  // The rows' order reaches the import through these stamps, a second apart.
  std::tm now = tavri::utils::LocalClock::now();
  // timegm reads the clock's fields as if they were UTC and gmtime_r turns them back in the same
  // way, so no time zone shift enters the text. The stamp is raised before use: with three rows
  // and a clock at 10:00:00, the rows get 10:00:01, 10:00:02 and 10:00:03.
  std::time_t stamp = timegm(&now);
  for (int row = 0; row < treeModel_->rowCount(); ++row) {
    Source* source = ProjectTreeModel::nodeOf(treeModel_->index(row, 0))->source;
    ui_->sequenceView->hideRegion(source, nullptr);
    ++stamp;
    std::tm fields{};
    gmtime_r(&stamp, &fields);
    char text[32];
    std::strftime(text, sizeof text, "%y-%m-%d %H:%M:%S", &fields);
    tavri::ms::MetaInformation& meta = source->getMetaInformation();
    meta.setPath("");
    meta.setValue("Date", text);
  }

  sourcesPageLog.info() << "Adding overview image";
  // The picture has to be taken here, while the view still has its items; checkInSources below
  // clears them.
  const auto [image, sceneToImage] = ui_->sequenceView->getGlobalImage();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");

  // Checked before anything is handed over, so the user can select regions or remove the data set
  // and try again.
  for (SourceId id : importer_->getSources()) {
    if (importer_->getSourceSpots(id).empty()) {
      sourcesPageBox(this, QMessageBox::Critical, tr("Error"),
                     tr("Data set \"%1\" has no spectra selected for import.\r\nPlease select at least one region "
                        "for import or remove data set.")
                         .arg(QString::fromStdString(id->getName())));
      return false;
    }
  }
  checkInSources();
  // The view reports how scene coordinates map to image pixels, but the optical image is given the
  // opposite direction, hence the inverted transform. The PNG bytes are copied from the buffer
  // filled above.
  model_->setOverviewImage(tavri::ms::importer::SourceOpticalImage(
      "Overview Image", tavri::ms::invertTransform(sceneToImage), tavri::ms::ImageRecord{{png.begin(), png.end()}, "PNG"}));
  return true;
}

// QWizard asks this to enable the Next button, but only after completeChanged. Code that adds or
// removes rows must therefore emit that signal, as addSource and the delete slot do.
bool SourcesPage::isComplete() const { return treeModel_->rowCount() > 0; }

// Forgets the .qsx preference and the initial files; sources already held by importer_, the tree
// and the view stay as they are. The next .qsx file added through addSource brings up the
// preference dialog again.
void SourcesPage::clearSources() {
  sourcesPageLog.info() << "Clearing all sources";
  sourcePreference_ = sourcesPageNoPreference;
  initialFiles_.clear();
}

// Keeps the view in step with the tree: the region of the row being left is hidden, that of the
// new row is shown, and its source is selected. Rows without a region, such as those of the
// sources, only select. An invalid current index leaves just the button update.
void SourcesPage::onCurrentSourceChanged(QModelIndex current, QModelIndex previous) {
  if (previous.isValid() && ProjectTreeModel::nodeOf(previous)->region) {
    ui_->sequenceView->hideRegion(sourceOf(previous), ProjectTreeModel::nodeOf(previous)->region);
  }
  if (current.isValid()) {
    const ProjectTreeModel::Node* node = ProjectTreeModel::nodeOf(current);
    if (node->region) ui_->sequenceView->showRegion(node->source, node->region);
    ui_->sequenceView->select(node->source);
  }
  updateButtons(current);
}

// Deleting and moving apply to source rows, not to the regions below them. With three sources, row
// 0 can only move down, row 1 both ways and row 2 only up. Call it again whenever rows are added,
// because the last row may then no longer be the last.
void SourcesPage::updateButtons(const QModelIndex& current) {
  const bool topLevel = current.isValid() && !current.parent().isValid();
  ui_->deleteItemButton->setEnabled(topLevel);
  ui_->moveUpButton->setEnabled(topLevel && current.row() > 0);
  ui_->moveDownButton->setEnabled(topLevel && current.row() < treeModel_->rowCount() - 1);
}

// The opposite direction of onCurrentSourceChanged: a click in the view selects the source's row.
// The search compares the pointer stored under Qt::UserRole and, without the recursive flag, looks
// at top-level rows only.
void SourcesPage::onSequenceViewItemChanged(SourceId sid) {
  const QModelIndexList hits = treeModel_->match(treeModel_->index(0, 0), Qt::UserRole,
                                                 QVariant::fromValue(static_cast<void*>(const_cast<Source*>(sid))), 1,
                                                 Qt::MatchExactly);
  QItemSelectionModel& selection = *ui_->treeView->selectionModel();
  if (hits.isEmpty()) {
    selection.clearSelection();
    return;
  }
  QModelIndex top = ui_->treeView->currentIndex();
  while (top.parent().isValid()) top = top.parent();
  // When the current row is the source itself or one of its regions, it is left alone; otherwise a
  // click on the same data set would throw the user from the region back to the source row.
  if (!top.isValid() || top.row() != hits.front().row()) {
    selection.setCurrentIndex(hits.front(), QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows);
  }
}

// Removes the current source if its row is top level; a region row changes nothing. The importer
// owns the source and comes last, because the view's item and the tree's row point into it until
// they are gone.
void SourcesPage::on_deleteItemButton_clicked() {
  const QModelIndex current = ui_->treeView->currentIndex();
  if (!current.isValid()) return;
  if (!current.parent().isValid()) {
    Source* source = ProjectTreeModel::nodeOf(current)->source;
    sourcesPageLog.info() << "Removing source: " << source->getName();
    const int row = current.row();
    ui_->sequenceView->removeSource(source);
    treeModel_->removeRow(row);
    importer_->removeSource(source);
    const int rows = treeModel_->rowCount();
    if (rows > 0) {
      // The row that moved into the gap becomes current, or the last one if the end was deleted:
      // removing row 2 of three leaves two rows, and min(2, 1) gives row 1.
      ui_->treeView->setCurrentIndex(treeModel_->index(std::min(row, rows - 1), 0));
    } else {
      // With no rows left there is nothing to make current, so the handler is called directly to
      // disable the buttons.
      onCurrentSourceChanged(QModelIndex(), QModelIndex());
    }
  }
  Q_EMIT completeChanged();
}

// offset is -1 or 1. The current row must be top level and row + offset must exist; this is not
// checked here but ensured by updateButtons, which disables the buttons otherwise.
void SourcesPage::moveCurrentSource(int offset) {
  const QModelIndex current = ui_->treeView->currentIndex();
  if (!current.isValid()) return;
  const int row = current.row();
  Source* source = ProjectTreeModel::nodeOf(current)->source;
  // The view has no move, so the item is taken out and inserted at its new place. The source
  // itself stays in importer_ throughout; only the order in view and tree changes, and
  // validatePage later turns the tree's order into stamps.
  ui_->sequenceView->removeSource(source);
  ui_->sequenceView->insertSource(static_cast<std::size_t>(row + offset), importer_.get(), source);
  if (offset < 0) {
    treeModel_->moveSourceUp(current);
  } else {
    treeModel_->moveSourceDown(current);
  }
  ui_->treeView->selectionModel()->setCurrentIndex(treeModel_->index(row + offset, 0),
                                                   QItemSelectionModel::ClearAndSelect);
}

void SourcesPage::on_moveUpButton_clicked() { moveCurrentSource(-1); }

void SourcesPage::on_moveDownButton_clicked() { moveCurrentSource(1); }

// The row is remembered because the menu's actions fire later and carry no position. Children hang
// below column 0, so the row's first cell is asked for them, whichever column was clicked; rows
// without children get no menu.
void SourcesPage::onCustomContextMenuRequested(QPoint point) {
  contextIndex_ = ui_->treeView->indexAt(point);
  if (contextIndex_.isValid() && treeModel_->rowCount(contextIndex_.sibling(contextIndex_.row(), 0)) > 0) {
    contextMenu_->popup(ui_->treeView->viewport()->mapToGlobal(point));
  }
}

// Sets the check state of the rows below parent, not of parent itself. Going through setData lets
// the model store the state and report it, so the view can follow in onRegionCheckStateChanged.
// With recursive set, each child's own children are handled right after it.
void SourcesPage::setChildrenCheckState(const QModelIndex& parent, Qt::CheckState state, bool recursive) {
  if (!parent.isValid()) return;
  const QModelIndex first = parent.sibling(parent.row(), 0);
  for (int row = 0; row < treeModel_->rowCount(first); ++row) {
    const QModelIndex child = treeModel_->index(row, 0, first);
    treeModel_->setData(child, state, Qt::CheckStateRole);
    if (recursive) setChildrenCheckState(child, state, true);
  }
}

void SourcesPage::onActionDeselectSubregionsClicked() { setChildrenCheckState(contextIndex_, Qt::Unchecked, false); }

void SourcesPage::onActionDeselectSubregionsRecursivelyClicked() {
  setChildrenCheckState(contextIndex_, Qt::Unchecked, true);
}

void SourcesPage::onActionSelectSubregionsClicked() { setChildrenCheckState(contextIndex_, Qt::Checked, false); }

void SourcesPage::onActionSelectSubregionsRecursivelyClicked() {
  setChildrenCheckState(contextIndex_, Qt::Checked, true);
}

// Passes the region's ignore flag on to the view, so that the drawn shape agrees with the check
// box. Rows without a region have no such flag and are skipped.
void SourcesPage::onRegionCheckStateChanged(QModelIndex index) {
  if (!index.isValid()) return;
  const ProjectTreeModel::Node* node = ProjectTreeModel::nodeOf(index);
  if (!node->region) return;
  ui_->sequenceView->ignoreRegionForShape(node->source, node->region, node->region->getIgnore() != 0);
}

// Opens the dialog that fits the row. The region dialog works on the region directly and its
// result is not needed here. The source dialog applies name and switch itself when accepted, but
// the image index belongs to the view and is copied there from here.
void SourcesPage::editRow(const QModelIndex& index) {
  if (!index.isValid()) return;
  const ProjectTreeModel::Node* node = ProjectTreeModel::nodeOf(index);
  if (node->region) {
    RegionPropertiesDialog dialog(node->region, this);
    prompts().exec(dialog);
    return;
  }
  SourcePropertiesDialog dialog(node->source, this);
  dialog.setSelectedImageIndex(ui_->sequenceView->getImageIndex(node->source));
  if (prompts().exec(dialog) == QDialog::Accepted) {
    ui_->sequenceView->setImageIndex(node->source, dialog.getSelectedImageIndex());
  }
}

void SourcesPage::on_treeView_doubleClicked(QModelIndex index) { editRow(index); }

void SourcesPage::onDelegateEditActionTriggered() { editRow(delegate_->clickedIndex()); }

// The model saves only what it holds, so the sources are checked in for the call and checked out
// again afterwards. The user's cancel returns before that, leaving the page untouched.
void SourcesPage::on_saveProjectButton_clicked() {
  const QString fileName = getSaveFileNameWithLastDir(this, tr("Save Import Project..."), QString(), QString(),
                                                      tr("Tavri Import Project File (*.tvp);;All Files (*.*)"));
  if (fileName.isEmpty()) return;
  checkInSources();
  model_->saveProject(fileName);
  checkOutSources();
}

void SourcesPage::addSource() {
  const QStringList fileNames = getOpenFileNamesWithLastDir(
      this, tr("Open Source File..."), QString(),
      tr("Supported Files (*.qsx *.tvl *.imzml);;Dornet Sequence File (*.qsx);;Tavri Lab File (*.tvl);;ImzMl File "
         "(*.imzml);;All Files (*.*)"));
  if (!fileNames.isEmpty()) addSource(fileNames);
}

// Asks how to open sequences, then opens the files one after the other. The answer is remembered
// and reused until clearSources resets it, but it is asked again when no source is held.
// Cancelling the question drops the whole selection, including files that are not sequences.
void SourcesPage::addSource(QStringList fileNames) {
  if (containsQsxFile(fileNames) && (sourcePreference_ == sourcesPageNoPreference || importer_->getSources().empty())) {
    sourcesPageLog.info() << "Showing qsx source preference dialog";
    SourcePreferenceDialog dialog(this);
    // The allowed types are a bit mask; the SQUARE bit decides which pair of options is offered.
    const bool ftIcr = (model_->getAllowedMassAxisTypes() & tavri::ms::algorithms::SQUARE) != 0;
    if (ftIcr) {
      dialog.addOption(tr("Use peak list data (SQLite, recommended)"));
      dialog.addOption(tr("Use raw data"));
    } else {
      dialog.addOption(tr("Import reduced spectra (.dat), fallback to raw"));
      dialog.addOption(tr("Import raw, fallback to reduced spectra (.dat)"));
    }
    if (prompts().exec(dialog) != QDialog::Accepted) return;
    const QString choice = dialog.currentOption();
    // The choice is recognised by its text, so the strings here must match the options above
    // exactly, or the else branch wins. Peak list gives 6 and raw data 5; in the other case
    // reduced spectra first gives 0 and raw first gives 1.
    if (ftIcr) {
      sourcePreference_ = choice == tr("Use raw data") ? 5 : 6;
    } else {
      sourcePreference_ = choice == tr("Import raw, fallback to reduced spectra (.dat)") ? 1 : 0;
    }
    sourcesPageLog.info() << "Qsx source preference: " << sourcePreference_;
  }
  for (const QString& fileName : fileNames) {
    // A file that fails has already been reported and yields no id; the remaining files are still
    // opened.
    if (const std::optional<SourceId> id = createSource(fileName, sourcePreference_)) displaySource(*id);
  }
  // A row added below the current one makes "down" possible.
  updateButtons(ui_->treeView->currentIndex());
  Q_EMIT completeChanged();
}

// Opens one file by its extension, ignoring letter case, and adds the accepted source to importer_
// and tree. It does not touch the view: the caller passes the returned id to displaySource. Any
// failure returns nullopt and leaves importer_ and tree without the file.
std::optional<SourcesPage::SourceId> SourcesPage::createSource(const QString& fileName, int preference) {
  sourcesPageLog.info() << "Creating source for " << fileName.toStdString();
  ProgressReportDialog dialog(this);
  tavri::ms::importer::dornet::SequenceOpenResult status;
  std::unique_ptr<Source> source;
  const QString lower = fileName.toLower();
  const std::string path = fileName.toStdString();
  if (lower.endsWith(".qsx")) {
    // The function fills source and status by reference, and the code after run reads them, so
    // both are declared outside it.
    dialog.run(
        [&] {
          SourcesPageSequenceCallback callback(dialog.getCallback(), path);
          source = tavri::ms::importer::dornet::createSequenceSource(status, path, static_cast<unsigned>(preference),
                                                                      callback);
        },
        0);
    showOpenWarnings(fileName, dialog);
  } else if (lower.endsWith(".tvl")) {
    dialog.run(
        [&] {
          tavri::Callback& callback = dialog.getCallback();
          callback.status(0, 0, "Opening " + path);
          // The exception is turned into a callback error here, inside the function handed to run;
          // source then stays null and is caught by the common check below.
          try {
            source = std::make_unique<tavri::ms::importer::StorageSource>(
                tavri::ms::storage::hdf5::HDF5Storage::open(path));
          } catch (const std::exception& e) {
            callback.error(sourcesPageFormat("Cannot open .tvl file %s: %s", fileName, e));
          }
          callback.finished();
        },
        0);
    showOpenWarnings(fileName, dialog);
  } else if (lower.endsWith(".imzml")) {
    source = createImzmlSource(fileName, dialog);
  } else {
    dialog.getCallback().error("Unsupported File Extension: " + path);
  }
  // Reached after a failed or cancelled opening of any file type; only the log is written at this
  // point.
  if (!source) {
    sourcesPageLog.error() << "Unknown source creation error";
    return std::nullopt;
  }
  try {
    if (!acceptSource(fileName, *source)) return std::nullopt;
    sourcesPageLog.info() << "Successfully created "
                          << tavri::ms::importproject::toString(tavri::ms::importproject::sourceTypeOf(*source))
                          << " source, adding it to the tree";
    Source* held = source.get();
    sourcesPageLog.info() << "Moving source to project";
    const SourceId id = importer_->addSource(std::move(source));
    // Status 1 comes with a message that is attached to the row. For other file types status keeps
    // its initial value, as only the sequence reader is given it.
    treeModel_->addSource(held, status.status == 1 ? QString::fromStdString(status.message) : QString());
    sourcesPageLog.info() << "Added Source for " << path;
    return id;
  } catch (const std::exception& e) {
    // Not only the library's own exceptions: a damaged file may fail the first read otherwise.
    sourcesPageLog.warning() << "Unable to load sequence: " << e.what();
    sourcesPageBox(this, QMessageBox::Critical, tr("Error"),
                   tr("Unable to load data set \"%1\". Message is: %2").arg(fileName, QString::fromUtf8(e.what())));
    return std::nullopt;
  }
}

// Refuses a source that has no data or does not fit the project, telling the user why. The spectra
// kind is tested last because checkSpectraKind records it for the first source, which a source
// refused earlier should not bring about.
bool SourcesPage::acceptSource(const QString& fileName, const Source& source) {
  if (tavri::ms::importer::findFirstNonEmptySpectrum(source).intensities.empty()) {
    sourcesPageLog.error() << "Source has only empty spectra";
    sourcesPageBox(this, QMessageBox::Information, tr("Error"),
                   tr("Data set %1 contains only empty spectra").arg(fileName));
    return false;
  }
  const int kind = source.getMassAxisDefinition().type;
  const int allowed = model_->getAllowedMassAxisTypes();
  const bool imzml = tavri::ms::importproject::sourceTypeOf(source) == tavri::ms::importproject::SourceType::IMZML;
  // The type's bits must all be allowed: type 2 against mask 3 gives 2 and passes, type 4 against
  // mask 3 gives 0 and is refused. Type 0 would pass this test with any mask, so it is accepted
  // only when the mask is 0 too. imzML sources are exempt.
  if (!(((kind & allowed) == kind && kind != 0) || (kind == 0 && allowed == 0) || imzml)) {
    sourcesPageLog.error() << "Source has incompatible axis type";
    sourcesPageBox(this, QMessageBox::Information, tr("Error"),
                   tr("Incompatible data detected. You are trying to add FT-ICR data to a TOF project or vice versa. "
                      "Detected type: %1")
                       .arg(sourcesPageAxisTypeName(kind)));
    return false;
  }
  if (!checkSpectraKind(source)) {
    sourcesPageLog.error() << "Data set has incompatible spectra type";
    sourcesPageBox(this, QMessageBox::Information, tr("Error"),
                   tr("Incompatible data detected. You are trying to combine peak list data with line spectra"));
    return false;
  }
  return true;
}

// The first source decides: with importer_ empty, its kind is written to the model and later ones
// must equal it. Removing all sources thus frees the choice again. Despite its name the method
// changes state, so call it only when the source is otherwise acceptable.
bool SourcesPage::checkSpectraKind(const Source& source) {
  if (importer_->getSources().empty()) {
    model_->spectraKind = source.getSpectraType();
    return true;
  }
  return source.getSpectraType() == model_->spectraKind;
}

// Works in two runs with a possible question between them: the first reads the .imzml file, the
// second builds the source from it and the .ibd file. Null means failure or cancel; createSource
// has already checked the extension.
std::unique_ptr<Source> SourcesPage::createImzmlSource(const QString& fileName, ProgressReportDialog& dialog) {
  tavri::Callback& callback = dialog.getCallback();
  if (!QFileInfo::exists(fileName)) {
    callback.error("Invalid imzml");
    return nullptr;
  }
  // Cuts the five letters of "imzml" and keeps the dot, so run1.imzml becomes run1.ibd in the same
  // folder.
  const QString ibdName = fileName.left(fileName.size() - 5) + "ibd";
  if (!QFileInfo::exists(ibdName)) {
    callback.error("Invalid ibd: " + ibdName.toStdString() + " does not exist");
    return nullptr;
  }
  std::unique_ptr<tavri::ms::importer::imzml::ImzmlFileQuery> query;
  dialog.run(
      [&] {
        try {
          query = std::make_unique<tavri::ms::importer::imzml::ImzmlFileQuery>(fileName.toStdString(), callback);
        } catch (const std::exception& e) {
          callback.error(sourcesPageFormat("Cannot open .imzml file %s: %s", fileName, e));
        }
      },
      0);
  if (callback.hasError() || callback.isCancelled() || !query) return nullptr;
  callback.finished();

  // The settings are shown only when at least one is not OK. Edited values must be committed
  // before validate() builds the model in the second run.
  if (query->config().worstStatus() != tavri::ms::importer::imzml::ImzmlConfigStatus::OK) {
    ImzmlConfigDialog configDialog(query->config(), this);
    if (prompts().exec(configDialog) != QDialog::Accepted) return nullptr;
    query->commitConfig(configDialog.getConfig());
  }

  // A fresh dialog gives the second run its own callback, and the warnings shown at the end are
  // those of this run.
  ProgressReportDialog sourceDialog(this);
  tavri::Callback& sourceCallback = sourceDialog.getCallback();
  const std::string ibdPath = ibdName.toStdString();
  std::unique_ptr<Source> source;
  sourceDialog.run(
      [&] {
        try {
          auto created = std::make_unique<tavri::ms::importer::imzml::ImzmlSource>(query->validate().model(), ibdPath,
                                                                                   sourceCallback);
          // A cancelled or failed reader may still return an object; it is dropped here, so the
          // caller sees null.
          if (!sourceCallback.isCancelled() && !sourceCallback.hasError()) source = std::move(created);
        } catch (const std::exception& e) {
          sourceCallback.error(sourcesPageFormat("Cannot open .imzml file %s: %s", fileName, e));
        }
        sourceCallback.finished();
      },
      0);
  showOpenWarnings(fileName, sourceDialog);
  return source;
}

// Shows the collected messages only if the opening had no error, so a failed file does not bring
// up a warning box as well.
void SourcesPage::showOpenWarnings(const QString& fileName, ProgressReportDialog& dialog) {
  const QStringList messages = dialog.getMessages();
  if (!dialog.getCallback().hasError() && !dialog.hasError() && !messages.isEmpty()) {
    sourcesPageLog.warning() << "Warnings occured during opening data set";
    showWarningBox(fileName, messages);
  }
}

void SourcesPage::showWarningBox(const QString& fileName, QStringList warnings) {
  // Counted before the list is cut, so eight warnings are announced as 8 while five and "..." are
  // listed.
  const int count = warnings.size();
  if (count > 5) {
    warnings = warnings.mid(0, 5);
    warnings.append("...");
  }
  sourcesPageBox(this, QMessageBox::Information, tr("Warning"),
                 tr("%1 Warning%2 occured reading %3: \r\n %4")
                     .arg(count)
                     .arg(count < 2 ? QString() : QString("s"))
                     .arg(fileName)
                     .arg(warnings.join("\r\n")));
}

void SourcesPage::on_openAllQsxFromDirButton_clicked() {
  const QString folder =
      prompts().getExistingDirectory(this, "Select Directory", QString(), QFileDialog::ShowDirsOnly);
  if (folder.isEmpty()) return;
  addSequencesBelow(folder);
}

// Searches breadth first, starting with the subfolders of the given folder. A folder with
// sequences has them opened and is not searched deeper; one without has its own subfolders queued.
// No preference is asked here: sourcePreference_ is used as it stands.
void SourcesPage::addSequencesBelow(const QString& folder) {
  QDir top(folder);
  top.setNameFilters({"*.qsx"});
  std::deque<QDir> queue;
  const auto enqueueSubfolders = [&queue](const QDir& dir) {
    // AllDirs lists folders whatever the name filter says; with plain Dirs, only folders matching
    // *.qsx would be found.
    for (const QString& name : dir.entryList(QDir::AllDirs | QDir::NoDotAndDotDot, QDir::Unsorted)) {
      // The copy inherits the name filter set on top, which is why entryList() without arguments
      // below returns only *.qsx entries.
      QDir sub(dir);
      sub.cd(name);
      queue.push_back(sub);
    }
  };
  enqueueSubfolders(top);
  // The queue grows inside the loop, so the size is read anew each time. Iterators would be
  // invalidated by push_back, an index is not.
  for (std::size_t i = 0; i < queue.size(); ++i) {
    const QDir dir = queue[i];
    qDebug() << "Checking: " << dir;
    const QStringList entries = dir.entryList();
    if (entries.isEmpty()) {
      qDebug() << "Appending: " << dir.entryList(QDir::AllDirs | QDir::NoDotAndDotDot, QDir::Unsorted);
      enqueueSubfolders(dir);
      continue;
    }
    qDebug() << "Adding: " << entries;
    for (const QString& entry : entries) {
      // entryList gives bare names, so the folder's absolute path is put in front before the file
      // is opened.
      if (const std::optional<SourceId> id = createSource(QDir(dir.absolutePath()).filePath(entry), sourcePreference_)) {
        displaySource(*id);
      }
    }
  }
  updateButtons(ui_->treeView->currentIndex());
  Q_EMIT completeChanged();
}

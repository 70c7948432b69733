/*
 * Lets the user choose the regions to register and enter their z and thickness, and lets the
 * wizard go on only with a usable choice. The table edits the shared records through a model, with
 * a sorting proxy between model and view, so sorting the view by a column does not reorder the
 * records. A delegate guards the number editors and keeps refused text out of the model.
 * validatePage checks the selected records, puts the list into registration order and asks for at
 * least two of them.
 */
#include "Registration/RegistrationSettingsPage.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QTreeView>

#include <algorithm>
#include <cstdint>
#include <set>

#include "Common/NumberFieldGuard.h"
#include "Common/prompts/Prompts.h"
#include "Registration/RegionRegistration.h"
#include "Registration/RegistrationItemModel.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpotList.h"
#include "ui_RegistrationSettingsPage.h"

namespace {

// Z and thickness are typed into the toolkit's own spin box, which read "2,5" as 25: it is
// guarded as every number box of the program is.
class RegistrationSettingsNumberDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Editors that are not spin boxes come back unguarded, and takes() lets them through for the
  // same reason.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* box = qobject_cast<QAbstractSpinBox*>(editor)) NumberFieldGuard::guard(box);
    return editor;
  }

  // The delegate sees the editor's keys before the guard: Return on a refused text goes on to
  // the guard, which keeps the cell open and names the range.
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      // Returning false passes the key on instead of letting the base class commit and close the
      // editor. Other keys follow the usual path, where setModelData still holds back a refused
      // text.
      if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !takes(object)) return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
  }

  // Left with a refused text (the focus elsewhere), the cell keeps its value.
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    if (takes(editor)) QStyledItemDelegate::setModelData(editor, model, index);
  }

private:
  // Asks for the guard again from the box, so the delegate keeps no list of guards. An editor that
  // is not a spin box counts as accepted.
  static bool takes(QObject* editor) {
    auto* box = qobject_cast<QAbstractSpinBox*>(editor);
    return box == nullptr || NumberFieldGuard::guard(box)->isValid();
  }
};

}  // namespace

// Keeps a reference to the caller's records and edits them in place, so the list must outlive the
// page.
RegistrationSettingsPage::RegistrationSettingsPage(std::vector<RegionRegistration>& records, QWidget* parent)
    : QWizardPage(parent), ui_(std::make_unique<Ui::RegistrationSettingsPage>()), records_(records) {
  ui_->setupUi(this);
  // The steps are translated one by one.
  ui_->textEdit->setHtml("<p style=\"font-size:10pt;\"><b>" + tr("Steps:") +
                         "</b></p>"
                         "<ul style=\"font-size:10pt;\"><li>" +
                         tr("Check the Region with lowest z coordinate") + "</li><li>" +
                         tr("Enter z coordinate and thickness of the Region by double clicking the current values") +
                         "</li><li>" + tr("In order of the z coordinates:") + "<ul><li>" + tr("Check the next item") +
                         "</li><li>" +
                         tr("z coordinate and thickness will be initialized automatically, adjust if neccessary") +
                         "</li></ul></li></ul>");
  model_ = new RegistrationItemModel(records_, this);
  proxy_ = new QSortFilterProxyModel(this);
  proxy_->setDynamicSortFilter(true);
  proxy_->setSourceModel(model_);
  ui_->itemsListView->setModel(proxy_);
  // The view does not take ownership of a delegate; as its parent it still deletes this one.
  ui_->itemsListView->setItemDelegate(new RegistrationSettingsNumberDelegate(ui_->itemsListView));
  ui_->itemsListView->resizeColumnToContents(1);
  ui_->itemsListView->resizeColumnToContents(0);
  ui_->itemsListView->sortByColumn(1, ui_->itemsListView->header()->sortIndicatorOrder());
}

// Defined here, where the Ui class is complete, as the unique_ptr needs to delete it.
RegistrationSettingsPage::~RegistrationSettingsPage() = default;

void RegistrationSettingsPage::on_resetButton_clicked() {
  model_->resetEntries();
  sortView();
}

// Discards the proxy's mapping so that changed records are sorted afresh, keeping the column and
// direction in use.
void RegistrationSettingsPage::sortView() {
  proxy_->invalidate();
  proxy_->sort(proxy_->sortColumn(), proxy_->sortOrder());
}

bool RegistrationSettingsPage::validatePage() {
  // Spots of the selected regions seen so far. With regions {1, 2, 3} and {3, 4}, the second
  // insert of 3 fails and reveals the overlap.
  std::set<std::uint64_t> spots;
  for (const RegionRegistration& record : records_) {
    // Regions that are not selected may lack a thickness or overlap others.
    if (!record.isSelected()) continue;
    // Zero counts as not entered.
    if (record.getThickness() == 0) {
      prompts().critical(this, "Error", tr("The thickness has to be specified for all selected Regions"));
      return false;
    }
    for (const std::uint64_t spot : record.getRegion()->getSpots()) {
      if (!spots.insert(spot).second) {
        prompts().critical(this, "Error",
                              tr("You are trying to register overlapping Regions. This is not supported"));
        return false;
      }
    }
  }
  // The registration pages address records by position and stop at the first unselected one, so
  // the order has to be settled before the wizard moves on.
  model_->sortIntoRegistrationOrder();
  sortView();
  const auto selected = std::count_if(records_.begin(), records_.end(),
                                      [](const RegionRegistration& record) { return record.isSelected(); });
  // One region serves as the fixed start and at least one more is needed to register onto it.
  if (selected < 2) {
    prompts().critical(this, "Error", tr("At least 2 Regions have to be selected"));
    return false;
  }
  return true;
}

/*
 * Stores m/z intervals under a name the user enters, after checking them against the mass axis of
 * the given spectra group. Intervals that fit only after truncation are cut with the user's
 * consent, and incompatible ones end in an error box. Only then does the dialog run, and its name,
 * tags and comments go into the storage.
 */
#include "Storage/SaveDialog/saveMzIntervals.h"

#include <QDialog>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <boost/numeric/interval.hpp>

#include <exception>
#include <vector>

#include "Common/prompts/Prompts.h"
#include "Common/showErrorBox.h"
#include "Storage/SaveDialog/SaveStorageObjectDialog.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"

void saveMzIntervals(QWidget* parent, const std::shared_ptr<tavri::ms::IStorage>& storage,
                     const std::shared_ptr<tavri::ms::SpectraGroup>& spectraGroup,
                     tavri::ms::MzRange::Range intervals,
                     const std::function<int(SaveStorageObjectDialog&)>& runDialog) {
  if (!storage) return;
  // Without a shown spectra group there is no mass axis: no interval can fit it.
  std::vector<double> massAxis;
  if (spectraGroup) {
    if (const auto axis = spectraGroup->getGlobalMassAxis()) axis->getPositions(massAxis);
  }
  // A result of 1 asks before truncating, 2 stops with an error, and other values go straight on
  // to the dialog. An empty axis, also from a group that returns none, counts as 2 without being
  // classified.
  const int fit = massAxis.empty() ? 2 : tavri::ms::classifyIntervalsAgainstMassAxis(intervals, massAxis);
  if (fit == 1) {
    const auto answer = prompts().warning(parent, QObject::tr("Warning"),
                                             QObject::tr("The given m/z intervals are not compatible, but can be "
                                                         "truncated to be compatible. Truncate m/z intervals?"),
                                             QMessageBox::Ok | QMessageBox::Cancel);
    if (answer != QMessageBox::Ok) return;
    // The parameter is passed by value, so the truncated intervals replace it here and are what
    // addMzRange stores.
    intervals = tavri::ms::filterIntervalsInMassAxis(intervals, massAxis);
  } else if (fit == 2) {
    prompts().critical(parent, QObject::tr("Error"),
                          QObject::tr("The given m/z intervals are not compatible with this data set."),
                          QMessageBox::Ok);
    return;
  }

  SaveStorageObjectDialog dialog(storage, parent);
  dialog.setWindowTitle(QObject::tr("Save m/z intervals"));
  dialog.setInfoText(QObject::tr("Enter a name for the m/z intervals"));
  dialog.setNamePlaceholderText(QObject::tr("Enter a name"));
  const int accepted = runDialog ? runDialog(dialog) : prompts().exec(dialog);
  if (accepted != QDialog::Accepted) return;
  // The stored object must exist before tags and comments can be written onto it. A standard
  // exception from the name, the storage or the metadata ends in the error box.
  try {
    const auto created = storage->addMzRange(intervals, tavri::ms::ObjectName(dialog.getName().toStdString()));
    dialog.saveMetaInformation(created);
  } catch (const std::exception& error) {
    showErrorBox(parent, QMessageBox::Critical, QObject::tr("Error"), QString::fromStdString(error.what()));
  }
}

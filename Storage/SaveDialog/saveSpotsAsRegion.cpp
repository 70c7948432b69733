/*
 * Lets the user name and place a set of spots as a new region through a save dialog run by the
 * prompts. Nothing is created until the dialog is accepted and its selection proves to be a
 * region; from there the sub-region is created first, then given its meta information, origin and
 * colour.
 */
#include "Storage/SaveDialog/saveSpotsAsRegion.h"

#include <QColor>
#include <QDialog>
#include <QString>

#include "Common/prompts/Prompts.h"
#include "Storage/SaveDialog/SaveStorageObjectDialog.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpotList.h"

std::shared_ptr<tavri::ms::Region> saveSpotsAsRegion(QWidget* parent, tavri::ms::IStorage& storage,
                                                     const std::vector<std::uint64_t>& spots,
                                                     const QString& title, const QString& createdFrom) {
  SaveStorageObjectDialog dialog(storage.getRootRegion(), parent);
  dialog.setWindowTitle(title);
  dialog.setInfoText(QObject::tr("Enter a name for the new Region"));
  dialog.setNamePlaceholderText(QObject::tr("Enter a name for the new Region"));
  dialog.setRequiredSpots(spots);
  if (prompts().exec(dialog) != QDialog::Accepted) return nullptr;
  const auto regionParent = std::dynamic_pointer_cast<tavri::ms::Region>(dialog.getSelectedRegion());
  if (!regionParent) return nullptr;
  const auto region = regionParent->createSubRegion(dialog.getName().trimmed().toStdString(), tavri::ms::SpotList(spots));
  dialog.saveMetaInformation(region);
  region->setMetaValue("Created from name", createdFrom.toStdString());
  // QColor::name() gives the #rrggbb form without alpha, so pure red is stored as #ff0000.
  region->setColor(dialog.getColor().name().toStdString());
  return region;
}

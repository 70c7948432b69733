/*
 * Keeps named sets of view settings in QSettings, one subgroup of "Profiles" per name, and applies
 * them to the model again. Saving first removes the old subgroup, then writes the slot count, an
 * array with one entry per m/z image and the labels' colour map, as far as the content flags ask
 * for them. Loading reads the same keys, and an absent key leaves the model's value as it is. The
 * methods share one QSettings object, so a group or array that is begun must be ended before the
 * method returns, or the next call would work on a deeper path.
 */
#include "src/ProfileSettings.h"

#include <QColor>
#include <boost/numeric/interval.hpp>

#include <exception>

#include "src/Model/ColorMapModel.h"
#include "src/Model/LabelsModel.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/MzRangeModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Model/TransparencyModel.h"
#include "tavri/utils/Logger.h"

namespace {

const tavri::utils::Logger profileSettingsLog("ProfileSettings");

const char* const ProfileSettingsGroup = "Profiles";

// "lower,upper" pairs joined by ";", 6 significant digits, independent of the locale.
QString profileSettingsFormatRange(const MzImageModel::Range& range) {
  // Six digits round the bounds: [1234.5678, 1234.9] is stored as "1234.57,1234.9". A slot without
  // intervals gives an empty text, which loading skips.
  QStringList pairs;
  for (const auto& interval : range) {
    pairs << QString::number(interval.lower(), 'g', 6) + "," + QString::number(interval.upper(), 'g', 6);
  }
  return pairs.join(";");
}

// Empty parts give [0, 0], a part without "," an interval of zero width; text that is no number
// reads as 0. Throws when an upper bound lies below its lower one.
MzImageModel::Range profileSettingsParseRange(const QString& text) {
  MzImageModel::Range range;
  for (const QString& part : text.split(";")) {
    const QStringList bounds = part.split(",");
    // Without a comma first() and last() are the same element, so "100.5,101;200" gives [100.5,
    // 101] and [200, 200].
    range.emplace_back(bounds.first().toDouble(), bounds.last().toDouble());
  }
  return range;
}

// Surplus slots go from the end, so the ones before them keep their index: with 3 slots and a
// count of 2, only index 2 is removed.
void profileSettingsResize(ModelList<MzImageModel>& images, int count) {
  while (static_cast<int>(images.size()) < count) images.add();
  while (static_cast<int>(images.size()) > count) images.removeAt(static_cast<int>(images.size()) - 1);
}

}  // namespace

ProfileSettings::ProfileSettings(const QString& profileName) : profileName_(profileName) {}

QStringList ProfileSettings::getProfileNames() {
  settings_.beginGroup(ProfileSettingsGroup);
  QStringList names = settings_.childGroups();
  settings_.endGroup();
  names.sort(Qt::CaseSensitive);
  return names;
}

void ProfileSettings::loadProfile(TavriLabModel& model) {
  settings_.beginGroup(ProfileSettingsGroup);
  settings_.beginGroup(profileName_);
  if (settings_.contains("PeakListColor")) {
    // A value that is no colour gives the invalid colour.
    model.getMzRangeModel().setColor(settings_.value("PeakListColor").value<QColor>());
  }
  auto& images = model.getSpectraGroupModel().getMzImageModels();
  if (settings_.contains("NumberOfMzImageModels")) {
    // The number of slots is settled before the array is read, since the loop below fills only
    // slots that exist.
    profileSettingsResize(images, settings_.value("NumberOfMzImageModels").toInt());
  }
  const int stored = settings_.beginReadArray("MzImageModels");
  // A profile saved without the count can hold more entries than there are slots: of 3 entries, 2
  // slots take entries 0 and 1.
  for (int i = 0; i < stored && i < static_cast<int>(images.size()); ++i) {
    settings_.setArrayIndex(i);
    MzImageModel* image = images.at(i);
    if (settings_.contains("ColorMap")) {
      image->getColorMapModel()->setColorMap(settings_.value("ColorMap").toString(), 0, 0);
    }
    const QString range = settings_.value("Range").toString();
    if (!range.isEmpty()) {
      try {
        // The text is parsed before setMzRange() is called, so a throw from the parser leaves the
        // slot's intervals untouched.
        image->setMzRange(profileSettingsParseRange(range));
      } catch (const std::exception& e) {
        // A broken entry must not stop the start of the program, which loads the default profile.
        profileSettingsLog.warning() << "Profile " << profileName_.toStdString() << ": m/z image " << i + 1
                                     << " keeps its intervals, the stored ones (" << range.toStdString()
                                     << ") cannot be used: " << e.what();
      }
    }
    if (settings_.contains("Transparency")) {
      image->getTransparencyModel()->setTransparency(settings_.value("Transparency").toFloat());
    }
    if (settings_.contains("IsLinearTransparent")) {
      image->getTransparencyModel()->setLinearTransparency(settings_.value("IsLinearTransparent").toBool());
    }
  }
  settings_.endArray();
  if (settings_.contains("LabelsColorMap")) {
    model.getLabelsModel().getColorMapModel()->setColorMap(settings_.value("LabelsColorMap").toString(), 0, 0);
  }
  settings_.endGroup();
  settings_.endGroup();
}

void ProfileSettings::saveProfile(TavriLabModel& model, QFlags<ProfileContent> content) {
  // Below, a key is written only if its flag is set. Without this removal, a save without MzRanges
  // would keep the "Range" entries of an earlier one.
  removeProfile(profileName_);
  settings_.beginGroup(ProfileSettingsGroup);
  settings_.beginGroup(profileName_);
  auto& images = model.getSpectraGroupModel().getMzImageModels();
  if (content & ProfileContent::MzImageCount) {
    settings_.setValue("NumberOfMzImageModels", static_cast<int>(images.size()));
  }
  // The array is written whatever the flags are, with the number of slots as its size; its entries
  // hold only the keys asked for.
  settings_.beginWriteArray("MzImageModels", static_cast<int>(images.size()));
  for (int i = 0; i < static_cast<int>(images.size()); ++i) {
    settings_.setArrayIndex(i);
    const MzImageModel* image = images.at(i);
    if (content & ProfileContent::ColorMaps) {
      settings_.setValue("ColorMap", image->getColorMapModel()->getColorMapName());
    }
    if (content & ProfileContent::MzRanges) {
      settings_.setValue("Range", profileSettingsFormatRange(image->getMzRange()));
    }
    if (content & ProfileContent::MzTransparency) {
      settings_.setValue("Transparency", image->getTransparencyModel()->getTransparency());
      settings_.setValue("IsLinearTransparent", image->getTransparencyModel()->isLinearTransparency());
    }
  }
  settings_.endArray();
  if (content & ProfileContent::ColorMaps) {
    settings_.setValue("LabelsColorMap", model.getLabelsModel().getColorMapModel()->getColorMapName());
  }
  settings_.endGroup();
  settings_.endGroup();
  settings_.sync();
}

void ProfileSettings::removeProfile(const QString& name) {
  // The empty name would address the whole group, every profile.
  if (name.isEmpty()) return;
  settings_.beginGroup(ProfileSettingsGroup);
  settings_.remove(name);
  settings_.endGroup();
}

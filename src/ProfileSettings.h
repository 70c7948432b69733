#pragma once

#include <QFlags>
#include <QSettings>
#include <QString>
#include <QStringList>

class TavriLabModel;

/// What a profile save writes.
enum class ProfileContent : int { MzImageCount = 1, MzRanges = 2, MzTransparency = 4, ColorMaps = 8 };
Q_DECLARE_OPERATORS_FOR_FLAGS(QFlags<ProfileContent>)

/// Named visualisation profiles in the group "Profiles" of the settings store: the number of
/// m/z image slots with their intervals, colour maps and transparency, and the labels' colour
/// map. Loading applies only the entries a profile holds.
class ProfileSettings {
public:
  explicit ProfileSettings(const QString& profileName);

  void setProfileName(const QString& name) { profileName_ = name; }
  const QString& getProfileName() const { return profileName_; }
  /// Sorted case-sensitively: upper case before lower case.
  QStringList getProfileNames();

  /// Applies the current profile; a profile that does not exist changes nothing. A slot's
  /// intervals that cannot be read (an upper bound below its lower one) are skipped with a
  /// warning and the rest of the profile is applied.
  void loadProfile(TavriLabModel& model);
  /// Replaces the current profile: entries of an earlier save under the name do not survive.
  void saveProfile(TavriLabModel& model, QFlags<ProfileContent> content);
  /// Removes the profile with everything below it.
  void removeProfile(const QString& name);

private:
  QSettings settings_;
  QString profileName_;
};

#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/algorithms/MassAxisDefinition.h"
#include "tavri/ms/importer/ImportedSpectrum.h"
#include "tavri/ms/importer/Importer.h"
#include "tavri/ms/importer/SourceId.h"
#include "tavri/ms/importer/SourceMassAxis.h"
#include "tavri/ms/importer/SourceOpticalImage.h"
#include "tavri/ms/importer/SpotId.h"
#include "tavri/ms/importproject/BaselineRemovalSettings.h"
#include "tavri/ms/importproject/ImportProject.h"
#include "tavri/ms/importproject/ImportProjectEnumerations.h"
#include "tavri/ms/importproject/StorageSettings.h"

namespace tavri::ms {
class IStorage;
}

/// The one model of the data-set import wizard: the live sources of the import and the
/// description of the whole import, kept in step (every source held has the entry of its id in
/// the description), saved to and loaded from import project files, and run into a new project.
/// Lives on the GUI thread; only reloadSources and runImport run on a worker, while the wizard
/// is modal.
class ImporterModel : public QObject {
  Q_OBJECT

public:
  using SourceId = tavri::ms::importer::SourceId;
  using SpotId = tavri::ms::importer::SpotId;

  /// The project is named "tavri-lab-0" and built into an HDF5 project file.
  ImporterModel();
  ~ImporterModel() override;

  /// The key of a source's entry in the description: its id as an unsigned decimal number.
  static std::string sourceKey(SourceId id);

  /// Takes the source and adds its description under the key of its new id.
  SourceId addSource(std::unique_ptr<tavri::ms::importer::Source> source);
  /// Hands the source back; std::runtime_error "Source '<key>' has not been added before." for
  /// an id without entry, nothing changed then. The image index stays.
  std::unique_ptr<tavri::ms::importer::Source> removeSource(SourceId id);
  /// Sources, their transforms, their descriptions and the image indexes.
  void clearSources();
  std::set<SourceId> getSourceIds() const;
  bool isEmpty() const;
  const tavri::ms::TransformMatrix& getSourceTransform(SourceId id) const;
  /// In the importer and in the source's entry ("Unknown source key name: <key>" without one).
  void setSourceTransform(SourceId id, const tavri::ms::TransformMatrix& transform);
  /// Empty when never set.
  std::optional<int> getSourceImageIndex(SourceId id) const;
  void setSourceImageIndex(SourceId id, int index);
  void setOverviewImage(const tavri::ms::importer::SourceOpticalImage& image);

  QString getSourceName(SourceId id) const;
  /// The file the source reads (the ".imzML", ".qsx" or ".tvl").
  QString getSourceFileName(SourceId id) const;
  /// The spectra the source's regions cover (children in place of ignored regions).
  std::set<SpotId> getSpectrumIndices(SourceId id) const;
  /// The first spectrum with intensities; an empty one when there is none.
  tavri::ms::importer::ImportedSpectrum getFirstSpectrum(SourceId id) const;
  tavri::ms::importer::ImportedSpectrum readSpectrum(SourceId id, SpotId spot) const;
  tavri::ms::importer::SourceMassAxis getMassAxisInfo(SourceId id) const;
  bool hasUniformMassAxis(SourceId id) const;
  bool areMassAxesIdentical() const;
  bool haveSameMassAxisType() const;
  /// Per source in id order: name, "Filename: ", "Type: ", "Number of spectra: ", for raw
  /// sequences "Use preprocessed spectra: ", then "Images: ". Plain text, not HTML.
  std::vector<QStringList> getSourceSummaries() const;
  bool isCompressionRecommended() const;

  const tavri::ms::algorithms::MassAxisDefinition& getMassAxisDefinition() const;
  void setMassAxisDefinition(const tavri::ms::algorithms::MassAxisDefinition& definition);
  tavri::ms::importproject::StorageSettings& getStorageSettings();
  tavri::ms::importproject::BaselineRemovalSettings& getBaselineRemoval();
  const tavri::ms::importproject::ImportProject& getProject() const { return project_; }
  /// The stored type, Auto resolved by the sources (identical axes may give None).
  tavri::ms::importproject::RebinningType getEffectiveRebinningType() const;
  /// Auto, or the type the sources need now (identical axes still resampled).
  void setAutoRebinning(bool automatic);
  /// The common axis of the sources; without rebinning the first source's number of values.
  /// Throws the merge's std::runtime_error ("Disjoint mass axes detected", ...).
  void updateCommonMassAxis();
  void setGlobalMetaInformation(const tavri::ms::MetaInformation& metaInformation);
  void setDefaultMetaInformation(const tavri::ms::MetaInformation& metaInformation);

  /// 0 TOF: Constant and Linear axes allowed; 1 FT: Square axes, no baseline removal; other
  /// values are stored and keep the allowed types. Emits projectTypeChanged.
  void setProjectType(int type);
  int getProjectType() const;
  bool isTofProject() const;
  bool isFtProject() const;
  /// Bit set of MassAxisType values; 0 before the first setProjectType.
  int getAllowedMassAxisTypes() const { return allowedMassAxisTypes_; }

  /// Writes an import project file holding the description alone.
  void saveProject(const QString& fileName) const;
  /// Reads the description of this model's name from the file and opens its sources behind a
  /// progress dialog. std::runtime_error "File <name> is not a valid Tavri Lab import
  /// project:<br/><b>Reason</b>: <b>...</b>" (HTML, the inner texts escaped) when the file
  /// cannot be read or holds no such description. False, with the sources dropped from the
  /// description, when opening them failed or was cancelled.
  bool loadProject(const QString& fileName);
  /// Opens the described sources anew; on success they replace the live ones under new ids.
  void reloadSources(tavri::Callback& callback);
  /// Imports into the target file. The live sources are released first; after a failed,
  /// cancelled or empty run they are opened again from the description. Exceptions of the
  /// run pass on after that.
  std::shared_ptr<tavri::ms::IStorage> runImport(const QString& targetFileName, tavri::Callback& callback);

  /// 1 line spectra, 0 peak lists: decided by the sources page from its first source.
  int spectraKind = 1;
  QDateTime startTime;
  QDateTime endTime;
  /// Error and warning texts of the last run.
  QStringList warnings;

Q_SIGNALS:
  void projectTypeChanged();

private:
  const tavri::ms::importer::Source& source(SourceId id) const;

  tavri::ms::importer::Importer importer_;
  tavri::ms::importproject::ImportProject project_;
  std::map<SourceId, int> imageIndexBySource_;
  int allowedMassAxisTypes_ = 0;
};

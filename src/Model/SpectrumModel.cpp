/*
 * Holds the points of one plotted spectrum and keeps them in step with the project. A spot's
 * spectrum goes from setSpectrum through readSpot, which divides by the spot's factor, and
 * thinPeaks, which shortens the arrays, to the dataChanged signal. A new normalisation or spectra
 * group sends a shown spot down the same path again through rereadSpot. Data of another model
 * skips readSpot. The arrays change together: m/z values and intensities are equally long,
 * variances are empty or of that length too.
 */
#include "src/Model/SpectrumModel.h"

#include <cctype>
#include <cstdint>
#include <vector>

#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"

namespace {

// Unsigned decimal digits only: "-1" must not wrap round to a spot.
tavri::ms::Spot spectrumModelReadSpot(const std::string& text) {
  if (text.empty() || text.size() > 20) return tavri::ms::NO_SPOT;
  tavri::ms::Spot spot = 0;
  for (const char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return tavri::ms::NO_SPOT;
    const auto digit = static_cast<tavri::ms::Spot>(c - '0');
    // Tests spot * 10 + digit against NO_SPOT in a form that cannot overflow itself. Were the
    // limit 255 and the digit 6, (255 - 6) / 10 gives 24: 24 goes on to 246, while 25 is refused
    // because 256 passes the limit.
    if (spot > (tavri::ms::NO_SPOT - digit) / 10) return tavri::ms::NO_SPOT;
    spot = spot * 10 + digit;
  }
  return spot;
}

}  // namespace

SpectrumModel::SpectrumModel(const std::string& name, TavriLabModel* model, const QColor& color, QObject* parent)
    : ColorAndVisibilityModel(name, model, color, parent) {
  if (model == nullptr) return;
  SpectraGroupModel* group = &model->getSpectraGroupModel();
  connect(group, &SpectraGroupModel::normalizationChanged, this, &SpectrumModel::onNormalizationChanged);
  connect(group, &SpectraGroupModel::spectraGroupChanged, this, &SpectrumModel::onSpectraGroupChanged);
}

SpectrumModel::~SpectrumModel() = default;

bool SpectrumModel::isNull() const { return mzValues_.empty(); }

bool SpectrumModel::update() { return ColorAndVisibilityModel::update(); }

void SpectrumModel::clear() {
  if (mzValues_.empty()) return;
  spot_ = tavri::ms::NO_SPOT;
  mzValues_.resize(0);
  intensities_.resize(0);
  variances_.resize(0);
  valueToRemove_ = 0;
  Q_EMIT dataChanged();
}

void SpectrumModel::setSpectrum(tavri::ms::Spot s) {
  if (s == spot_) return;
  clear();
  if (s == tavri::ms::NO_SPOT || !readSpot(s)) return;
  // Set only after a successful read, so a spot that could not be read is not remembered as shown.
  spot_ = s;
  // The display name counts from one: spot 0 reads "Spectrum: 1".
  name_ = tr("Spectrum: %0").replace("%0", QString::number(s + 1));
  thinPeaks(0);
  Q_EMIT dataChanged();
  Q_EMIT nameChanged();
}

void SpectrumModel::setSpectrum(QString name, Vector x, Vector y, Vector variances, double valueToRemove) {
  // Clearing a shown spectrum also drops its spot, so that rereadSpot later leaves the data handed
  // in alone.
  clear();
  if (x.size() != y.size() || (!variances.empty() && variances.size() != x.size())) return;
  mzValues_ = x;
  intensities_ = y;
  variances_ = variances;
  valueToRemove_ = valueToRemove;
  thinPeaks(valueToRemove);
  Q_EMIT dataChanged();
  if (name != name_) {
    name_ = name;
    Q_EMIT nameChanged();
  }
}

void SpectrumModel::setSpectrum(QString name, Vector x, Vector y, Vector variances) {
  setSpectrum(std::move(name), std::move(x), std::move(y), std::move(variances), 0);
}

void SpectrumModel::setSpectrum(QString name, Vector x, Vector y) {
  setSpectrum(std::move(name), std::move(x), std::move(y), Vector(), 0);
}

void SpectrumModel::onNormalizationChanged() { rereadSpot(); }

void SpectrumModel::onSpectraGroupChanged() { rereadSpot(); }

// Without a spectra group the shown points stay. Otherwise readSpot writes the full mass axis
// again, which is why the thinning has to be repeated.
void SpectrumModel::rereadSpot() {
  if (spot_ == tavri::ms::NO_SPOT || !getModel()->getSpectraGroupModel().getSpectraGroup()) return;
  if (!readSpot(spot_)) {
    clear();
    return;
  }
  thinPeaks(0);
  Q_EMIT dataChanged();
}

// Each failing check comes before the first write to a member, so false leaves the old points for
// the caller to clear.
bool SpectrumModel::readSpot(tavri::ms::Spot s) {
  const SpectraGroupModel& group = getModel()->getSpectraGroupModel();
  const auto spectraGroup = group.getSpectraGroup();
  const std::vector<float>& factors = group.getNormalizationFactors();
  // Factors for another spot count divide nothing: such a spot shows no spectrum.
  if (!spectraGroup || s >= group.getSpotList().size() || s >= factors.size()) return false;
  const std::vector<float> spectrum = spectraGroup->getSpectrum(s);
  std::vector<double> axis;
  spectraGroup->getGlobalMassAxis()->getPositions(axis);
  if (axis.size() != spectrum.size()) return false;
  mzValues_.resize(axis.size());
  intensities_.resize(spectrum.size());
  for (std::size_t i = 0; i < axis.size(); ++i) {
    mzValues_[i] = axis[i];
    intensities_[i] = static_cast<double>(spectrum[i] / factors[s]);
  }
  variances_.resize(0);
  valueToRemove_ = 0;
  return true;
}

// Keeps both ends of a run, so that the line drawn through the points stays the same. With value
// 0, the intensities 0 0 0 0 5 0 become 0 0 5 0: only the second and third lie between two equal
// neighbours.
void SpectrumModel::thinPeaks(double value) {
  const auto storage = getModel() ? getModel()->getStorage() : nullptr;
  if (!storage) return;
  tavri::ms::MetaInformation global = storage->getGlobalMetaInformation();
  global.setPath("");
  if (global.getValue("SpectraType") != "Peaks") return;
  // The arrays are compacted in place, so the neighbours must be compared in an untouched copy.
  const Vector original = intensities_;
  const std::size_t count = original.size();
  const bool withVariances = variances_.size() == count && count != 0;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // Inside a run of the value: both neighbours hold it too.
    const bool inner = original[i] == value && i > 0 && i + 1 < count && original[i - 1] == value &&
                       original[i + 1] == value;
    if (inner) continue;
    mzValues_[kept] = mzValues_[i];
    intensities_[kept] = original[i];
    if (withVariances) variances_[kept] = variances_[i];
    ++kept;
  }
  mzValues_.resize(kept, true);
  intensities_.resize(kept, true);
  if (withVariances) variances_.resize(kept, true);
}

void SpectrumModel::saveState(tavri::ms::MetaInformation& metaInformation) {
  // The qualified call gives the group the model's own name; getName() here is the display name,
  // which changes with the spot.
  metaInformation.enterGroup(ModelsBase::getName());
  ColorAndVisibilityModel::saveState(metaInformation);
  metaInformation.setValue("Spot", std::to_string(spot_));
  metaInformation.leaveGroup();
}

void SpectrumModel::restoreState(tavri::ms::MetaInformation& metaInformation) {
  metaInformation.enterGroup(ModelsBase::getName());
  ColorAndVisibilityModel::restoreState(metaInformation);
  const tavri::ms::Spot spot = spectrumModelReadSpot(metaInformation.getValue("Spot"));
  if (spot == tavri::ms::NO_SPOT) {
    spot_ = tavri::ms::NO_SPOT;
  } else {
    setSpectrum(spot);
  }
  metaInformation.leaveGroup();
}

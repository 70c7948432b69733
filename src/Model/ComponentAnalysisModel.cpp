/*
 * Turns a component analysis into one image model and one spectrum model per component, and keeps
 * the spectrum colours in the analysis itself. Every change of the analysis goes through
 * setComponentAnalysis, which stores the old colours before it replaces anything. The two lists
 * are filled from the last component to the first, while names, coefficient rows and base vector
 * columns ascend, so code that crosses between them has to turn the index round.
 */
#include "src/Model/ComponentAnalysisModel.h"

#include <QColor>
#include <boost/numeric/ublas/matrix_proxy.hpp>

#include <cmath>
#include <exception>

#include "src/Model/BookmarkObject.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/PCA.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpotList.h"
#include "tavri/utils/Logger.h"

namespace {

const tavri::utils::Logger componentAnalysisModelLog("ComponentAnalysisModel");

// The golden ratio's fraction spreads consecutive hues far apart.
constexpr double componentAnalysisModelHueStep = 0.618033988749895;

// The component counts from 1 here, whereas the "NameOfClass" and "ColorOfClass" keys count from
// 0.
QString componentAnalysisModelColorKey(std::size_t component) {
  return QString("Spectrum %0 Color").replace("%0", QString::number(component));
}

}  // namespace

ComponentAnalysisModel::ComponentAnalysisModel(const std::string& name, TavriLabModel* model, QObject* parent)
    : ModelsBase(name, model, parent), images_("Images", model, nullptr), spectra_("Spectra", model, nullptr) {}

ComponentAnalysisModel::~ComponentAnalysisModel() {
  // An exception that left the destructor would end the program.
  try {
    storeSpectrumColors();
  } catch (const std::exception& e) {
    // A project that cannot take the colours any more loses only them.
    componentAnalysisModelLog.warning() << "Could not keep the spectrum colours: " << e.what();
  }
}

void ComponentAnalysisModel::setComponentAnalysis(
    const std::shared_ptr<tavri::ms::ComponentAnalysis>& componentAnalysis) {
  // Compares the objects, not the pointers, so another pointer to an equal analysis changes
  // nothing either. Two empty pointers do not stop here: the signal is sent again.
  if (componentAnalysis && componentAnalysis_ && *componentAnalysis == *componentAnalysis_) return;
  // Must run while componentAnalysis_ and spectra_ still belong together, as it writes the colours
  // of the one into the other.
  storeSpectrumColors();
  componentAnalysis_ = componentAnalysis;
  const bool nameChangedNow = updateShown(componentAnalysis_);
  coefficients_.resize(0, 0, false);
  baseVectors_.resize(0, 0, false);
  mzAxis_.resize(0, false);
  latent_.clear();
  spotList_.clear();
  componentNames_.clear();
  images_.clear();
  spectra_.clear();
  if (componentAnalysis_) addComponents();
  Q_EMIT componentAnalysisChanged();
  if (nameChangedNow) Q_EMIT nameChanged();
}

void ComponentAnalysisModel::addComponents() {
  coefficients_ = componentAnalysis_->getCoefficients();
  baseVectors_ = componentAnalysis_->getBaseVectors();
  std::vector<double> axis;
  componentAnalysis_->getSamplePositions()->getPositions(axis);
  mzAxis_.resize(axis.size(), false);
  std::copy(axis.begin(), axis.end(), mzAxis_.begin());
  spotList_ = componentAnalysis_->getSpots().toVector();
  if (std::dynamic_pointer_cast<tavri::ms::PCA>(componentAnalysis_)) latent_ = componentAnalysis_->getLatent();
  const std::size_t count = getComponentCount();
  // Placeholders: the loop below runs backwards and assigns the names by index.
  for (std::size_t k = 0; k < count; ++k) componentNames_.append(QString());

  float hue = 0;
  spectra_.beginBulkChange();
  // The test comes before the decrement, so the unsigned k runs from count - 1 to 0 and a count of
  // 0 skips the loop. Three components are added as k = 2, 1, 0.
  for (std::size_t k = count; k-- > 0;) {
    const std::string nameKey = "NameOfClass" + std::to_string(k);
    componentNames_[static_cast<int>(k)] = componentAnalysis_->hasMetaValue(nameKey)
                                               ? QString::fromStdString(componentAnalysis_->getMetaValue(nameKey))
                                               : tr("Component %0").replace("%0", QString::number(k + 1));

    ComponentAnalysisImageModel* image = images_.add();
    // A component without a row of coefficients still gets its image, left empty, so that both
    // lists keep the same length.
    if (k < coefficients_.size1() && coefficients_.size2() != 0) {
      image->setIntensities(Vector(boost::numeric::ublas::row(coefficients_, k)));
    }

    // The colour kept by storeSpectrumColors wins over the class colour: k = 0 asks for "Spectrum
    // 1 Color", then for "ColorOfClass0".
    std::string colorText = componentAnalysis_->getMetaValue(componentAnalysisModelColorKey(k + 1).toStdString());
    if (colorText.empty()) colorText = componentAnalysis_->getMetaValue("ColorOfClass" + std::to_string(k));
    QColor color(QString::fromStdString(colorText));
    // Only components without a usable colour move the hue on: the first gets about 0.618, the
    // second 1.236 - 1 = 0.236.
    if (colorText.empty() || !color.isValid()) {
      hue = static_cast<float>(std::fmod(static_cast<double>(hue) + componentAnalysisModelHueStep, 1.0));
      color = QColor::fromHsvF(hue, 1, 1, 1);
    }

    SpectrumModel* spectrum = spectra_.add();
    const Vector loading = boost::numeric::ublas::column(baseVectors_, k);
    spectrum->setSpectrum(componentNames_[static_cast<int>(k)], mzAxis_, loading, Vector(), 0);
    spectrum->setColor(color);
  }
  spectra_.endBulkChange();
}

void ComponentAnalysisModel::storeSpectrumColors() {
  if (!componentAnalysis_ || !isPresent(*componentAnalysis_)) return;
  tavri::ms::MetaInformation meta = componentAnalysis_->getMetaInformation();
  meta.setPath("");
  const std::size_t count = spectra_.size();
  bool changed = false;
  for (std::size_t component = 1; component <= count; ++component) {
    const std::string key = componentAnalysisModelColorKey(component).toStdString();
    // The spectra descend: with a count of 3, component 1 is at index 2 and component 3 at index
    // 0.
    const std::string color = spectra_.at(static_cast<int>(count - component))->getColor().name().toStdString();
    if (meta.getValue(key) == color) continue;
    meta.setValue(key, color);
    changed = true;
  }
  if (changed) componentAnalysis_->setMetaInformation(meta);
}

void ComponentAnalysisModel::clear() { setComponentAnalysis(nullptr); }

bool ComponentAnalysisModel::update() {
  if (componentAnalysis_ && !isPresent(*componentAnalysis_)) {
    clear();
    return false;
  }
  if (updateShown(componentAnalysis_)) Q_EMIT nameChanged();
  return true;
}

void ComponentAnalysisModel::saveState(tavri::ms::MetaInformation& state) {
  // Qualified because plain getName() in this class is the one of StorageObjectBasicInformation,
  // not the model's own name.
  state.enterGroup(ModelsBase::getName());
  if (componentAnalysis_) state.setValue("ID", componentAnalysis_->getId());
  images_.saveState(state);
  spectra_.saveState(state);
  state.leaveGroup();
}

void ComponentAnalysisModel::restoreState(tavri::ms::MetaInformation& state) {
  state.enterGroup(ModelsBase::getName());
  // Comes before the lists, because setting an analysis empties and refills them and would drop
  // entries restored earlier.
  setComponentAnalysis(restoreBookmarkObject<tavri::ms::ComponentAnalysis>(
      getModel(), state, tr("Error"), tr("Failed to load ComponentAnalysis %0")));
  images_.restoreState(state, false);
  spectra_.restoreState(state, false);
  state.leaveGroup();
}

/*
 * Ties one component's image and spectrum to a single row. The constructor copies the models'
 * current state into the row and then connects their signals, so later changes arrive through the
 * slots. User actions write to the models, and the label colour follows from the spectrum's signal
 * instead of being set directly.
 */
#include "src/ModelControl/LegendItems/ComponentAnalysisLegendItem.h"

#include <QColorDialog>
#include <QIcon>
#include <QToolButton>

#include "Common/IconTheme.h"
#include "Common/prompts/Prompts.h"
#include "src/Model/ColorMapModel.h"
#include "src/Model/ComponentAnalysisImageModel.h"
#include "src/Model/SpectrumModel.h"
#include "src/Model/TransparencyModel.h"
#include "src/ModelControl/ColorMapControl.h"

// Both models must be non-null here, as they are used unchecked; the QPointer members guard just
// the later calls.
ComponentAnalysisLegendItem::ComponentAnalysisLegendItem(ComponentAnalysisImageModel* image, SpectrumModel* spectrum,
                                                         QWidget* parent)
    : LegendItem(parent), image_(image), spectrum_(spectrum) {
  setRemoveButtonVisible(false);
  setLabelText(spectrum->getName());
  auto* colorMap = new ColorMapControl();
  colorMap->setModel(image->getColorMapModel());
  insertHeaderWidget(2, colorMap);
  auto* colorButton = new QToolButton();
  colorButton->setIcon(IconTheme::icon(":/Toolbars/ColorDialog"));
  colorButton->setToolTip("Change component spectra color");
  connect(colorButton, &QToolButton::clicked, this, &ComponentAnalysisLegendItem::onColorButtonClicked);
  insertHeaderWidget(3, colorButton);

  setTransparencyEditLayout(image->getTransparencyModel());

  TransparencyModel* transparencyModel = image->getTransparencyModel();
  // Signals tell only of changes, so the present visibility is applied by hand first.
  onModelVisibleChanged(transparencyModel->isVisible());
  connect(transparencyModel, &TransparencyModel::visibleChanged, this, &LegendItem::onModelVisibleChanged);
  onSpectrumModelColorChanged(spectrum->getColor());
  connect(spectrum, &ColorAndVisibilityModel::colorChanged, this,
          &ComponentAnalysisLegendItem::onSpectrumModelColorChanged);
}

ComponentAnalysisLegendItem::~ComponentAnalysisLegendItem() = default;

void ComponentAnalysisLegendItem::onColorButtonClicked() {
  if (!spectrum_) return;
  QColorDialog dialog(spectrum_->getColor(), this);
  // The dialog runs its own event loop, in which the spectrum can be destroyed. The QPointer is
  // then null and has to be tested again before use.
  if (prompts().exec(dialog) != QDialog::Accepted || !spectrum_) return;
  spectrum_->setColor(dialog.selectedColor());
}

void ComponentAnalysisLegendItem::onSpectrumModelColorChanged(QColor color) { setLabelColor(color); }

void ComponentAnalysisLegendItem::on_visibleButton_toggled(bool checked) {
  // A checked button means hidden, hence the negation for both models.
  if (image_) image_->getTransparencyModel()->setVisible(!checked);
  if (spectrum_) spectrum_->setVisible(!checked);
}

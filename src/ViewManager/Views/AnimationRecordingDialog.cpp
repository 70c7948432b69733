#include "src/ViewManager/Views/AnimationRecordingDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

#include "Common/FileDialogs.h"
#include "Common/WindowFlags.h"

namespace {

template <typename Widget>
Widget* animationDialogNamed(Widget* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QRadioButton* animationDialogRadio(const char* name, const QString& text, QButtonGroup& group) {
  auto* button = animationDialogNamed(new QRadioButton(text), name);
  group.addButton(button);
  return button;
}

QSpinBox* animationDialogSpin(const char* name, int minimum, int maximum, int value, const QString& suffix) {
  auto* box = animationDialogNamed(new QSpinBox, name);
  box->setRange(minimum, maximum);
  box->setValue(value);
  box->setSuffix(suffix);
  return box;
}

QHBoxLayout* animationDialogRow(const char* name, std::initializer_list<QWidget*> widgets) {
  auto* row = animationDialogNamed(new QHBoxLayout, name);
  for (QWidget* widget : widgets) row->addWidget(widget);
  return row;
}

}  // namespace

AnimationRecordingDialog::AnimationRecordingDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AnimationRecordingDialog"));
  setWindowTitle(tr("Animation Recording"));
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  resize(569, 355);
  auto* layout = animationDialogNamed(new QVBoxLayout(this), "verticalLayout");

  auto* animation = animationDialogNamed(new QGroupBox(tr("Animation")), "groupBox");
  auto* animationGrid = animationDialogNamed(new QGridLayout(animation), "gridLayout_2");
  auto* rotations = new QButtonGroup(animation);
  horizontalRadioButton_ = animationDialogRadio("horizontalRadioButton", tr("Rotate horizontally"), *rotations);
  horVerRadioButton_ = animationDialogRadio("horVerRadioButton", tr("Rotate horizontally and vertically"), *rotations);
  verticalRadioButton_ = animationDialogRadio("verticalRadioButton", tr("Rotate vertically"), *rotations);
  spinRadioButton_ = animationDialogRadio("spinRadioButton", tr("Spin"), *rotations);
  horizontalRadioButton_->setChecked(true);
  degreeSpinBox_ = animationDialogSpin("degreeSpinBox", 1, 10800, 360, QStringLiteral("°"));
  timeSpinBox_ = animationDialogSpin("timeSpinBox", 1, 1200, 10, QStringLiteral("sec"));
  animationGrid->addWidget(horizontalRadioButton_, 0, 0);
  animationGrid->addWidget(horVerRadioButton_, 0, 1);
  animationGrid->addWidget(verticalRadioButton_, 1, 0);
  animationGrid->addWidget(spinRadioButton_, 1, 1);
  animationGrid->addLayout(animationDialogRow("horizontalLayout_2", {animationDialogNamed(new QLabel(tr("Rotation degrees:")), "label_5"), degreeSpinBox_}), 2, 0);
  animationGrid->addLayout(animationDialogRow("horizontalLayout_3", {animationDialogNamed(new QLabel(tr("Animation length:")), "label_6"), timeSpinBox_}), 2, 1);
  layout->addWidget(animation);

  auto* resolution = animationDialogNamed(new QGroupBox(tr("Resolution")), "groupBox_2");
  auto* resolutionGrid = animationDialogNamed(new QGridLayout(resolution), "gridLayout");
  auto* sizes = new QButtonGroup(resolution);
  int column = 0;
  const std::pair<const char*, const char*> headings[] = {{"label", "16:9"}, {"label_2", "4:3"}, {"label_3", "Individual"}};
  for (const auto& [name, text] : headings) {
    auto* label = animationDialogNamed(new QLabel(tr(text)), name);
    label->setAlignment(Qt::AlignCenter);
    resolutionGrid->addWidget(label, 0, column++);
  }
  hdRadioButton_ = animationDialogRadio("hdRadioButton", tr("1280px x 720px (720p)"), *sizes);
  six40RadioButton_ = animationDialogRadio("six40RadioButton", tr("640px x 480px"), *sizes);
  six40RadioButton_->setChecked(true);
  customRadioButton_ = animationDialogRadio("customRadioButton", tr("Custom"), *sizes);
  widthSpinBox_ = animationDialogSpin("widthSpinBox", 640, 4096, 1024, QStringLiteral("px"));
  heightSpinBox_ = animationDialogSpin("heightSpinBox", 32, 2304, 768, QStringLiteral("px"));
  auto* times = animationDialogNamed(new QLabel(QStringLiteral("x")), "label_4");
  times->setMaximumWidth(7);
  fullHdRadioButton_ = animationDialogRadio("fullHdRadioButton", tr("1920px x 1080px (1080p)"), *sizes);
  eightHundredRadioButton_ = animationDialogRadio("eightHundredRadioButton", tr("800px x 600px"), *sizes);
  asWindowRadioButton_ = animationDialogRadio("asWindowRadioButton", tr("as rendered on screen"), *sizes);
  resolutionGrid->addWidget(hdRadioButton_, 1, 0);
  resolutionGrid->addWidget(six40RadioButton_, 1, 1);
  resolutionGrid->addLayout(animationDialogRow("horizontalLayout", {customRadioButton_, widthSpinBox_, times, heightSpinBox_}), 1, 2);
  resolutionGrid->addWidget(fullHdRadioButton_, 2, 0);
  resolutionGrid->addWidget(eightHundredRadioButton_, 2, 1);
  resolutionGrid->addWidget(asWindowRadioButton_, 2, 2);
  layout->addWidget(resolution);

  auto* fileTypes = animationDialogNamed(new QGroupBox(tr("Filetype")), "groupBox_3");
  auto* fileTypeLines = animationDialogNamed(new QVBoxLayout(fileTypes), "verticalLayout_2");
  auto* types = new QButtonGroup(fileTypes);
  aviRadioButton_ = animationDialogRadio(
      "aviRadioButton", tr("AVI - faster compression, well supported, moderate quality, large file size"), *types);
  aviRadioButton_->setChecked(true);
  compressionCheckBox_ = animationDialogNamed(new QCheckBox(tr("Show compression options")), "compressionCheckBox");
  // The AVI writer here has one codec and nothing to choose.
  compressionCheckBox_->setEnabled(false);
  auto* aviLine = animationDialogRow("horizontalLayout_4", {aviRadioButton_, compressionCheckBox_});
  aviLine->setContentsMargins(aviLine->contentsMargins().left(), 0, aviLine->contentsMargins().right(),
                              aviLine->contentsMargins().bottom());
  fileTypeLines->addLayout(aviLine);
  ogvRadioButton_ = animationDialogRadio(
      "ogvRadioButton", tr("Ogg Theora - slower compression, good quality, small file size"), *types);
  gifRadioButton_ = animationDialogRadio(
      "gifRadioButton", tr("GIF - moderate quality, supported in browsers and email clients"), *types);
  fileTypeLines->addWidget(ogvRadioButton_);
  fileTypeLines->addWidget(gifRadioButton_);
  layout->addWidget(fileTypes);

  auto* buttons = animationDialogNamed(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal), "buttonBox");
  layout->addWidget(buttons);
  // First: OK closes the options before the save dialog opens.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  QMetaObject::connectSlotsByName(this);
}

AnimationRecordingDialog::~AnimationRecordingDialog() = default;

int AnimationRecordingDialog::getDegrees() const {
  return degreeSpinBox_->value();
}

int AnimationRecordingDialog::getSeconds() const {
  return timeSpinBox_->value();
}

bool AnimationRecordingDialog::isCompressionPromptChecked() const {
  return compressionCheckBox_->isChecked();
}

void AnimationRecordingDialog::on_buttonBox_accepted() {
  if (hdRadioButton_->isChecked()) {
    width_ = 1280;
    height_ = 720;
  } else if (fullHdRadioButton_->isChecked()) {
    width_ = 1920;
    height_ = 1080;
  } else if (six40RadioButton_->isChecked()) {
    width_ = 640;
    height_ = 480;
  } else if (eightHundredRadioButton_->isChecked()) {
    width_ = 800;
    height_ = 600;
  } else if (customRadioButton_->isChecked()) {
    width_ = std::uint64_t(widthSpinBox_->value());
    height_ = std::uint64_t(heightSpinBox_->value());
  } else {
    width_ = 0;
    height_ = 0;
  }
  if (verticalRadioButton_->isChecked())
    rotationMode_ = VERTICAL;
  else if (horVerRadioButton_->isChecked())
    rotationMode_ = HORIZONTAL_AND_VERTICAL;
  else if (spinRadioButton_->isChecked())
    rotationMode_ = SPIN;
  else
    rotationMode_ = HORIZONTAL;
  fileType_ = ogvRadioButton_->isChecked() ? OGG_THEORA : gifRadioButton_->isChecked() ? GIF : AVI;

  const QString filters[] = {tr("AVI (*.avi)"), tr("Ogg Theora (*.ogv)"), tr("GIF (*.gif)")};
  fileName_ = getSaveFileNameWithLastDir(this, tr("Save to..."), QString(), QString(), filters[fileType_]);
  accept();
}

void AnimationRecordingDialog::on_buttonBox_rejected() {
  reject();
}

void AnimationRecordingDialog::on_aviRadioButton_toggled(bool) {
  // Only AVI writers could offer options; the one here has none to offer.
  compressionCheckBox_->setEnabled(false);
}

/*
 * Asks for a size, then for a file name, and calls render only when both were given, so a cancel
 * at either step costs no rendering. Both the size dialog and the warning go through prompts().
 */
#include "Common/saveVtkScreenshot.h"

#include <QCoreApplication>
#include <QDialog>

#include <vtkImageData.h>

#include "Common/FileDialogs.h"
#include "Common/SaveImageDialog.h"
#include "Common/VtkImageFiles.h"
#include "Common/prompts/Prompts.h"

bool saveVtkScreenshot(QWidget* parent, const QSize& preset, const QSize& maximum,
                       const std::function<vtkSmartPointer<vtkImageData>(int width, int height)>& render) {
  SaveImageDialog sizeDialog(parent);
  sizeDialog.setResolution(preset.width(), preset.height());
  sizeDialog.setMaximumResolution(maximum.width(), maximum.height());
  if (prompts().exec(sizeDialog) != QDialog::Accepted) return false;
  // A free function has no tr of its own; this one looks texts up under a fixed context name.
  const auto tr = [](const char* text) { return QCoreApplication::translate("saveVtkScreenshot", text); };
  const QString fileName = getSaveFileNameWithLastDir(parent, tr("Select File Name"), QString(), QString(),
                                                      tr("PNG File (*.png);;JPEG File (*.jpg);;TIFF File (*.tiff)"));
  if (fileName.isEmpty()) return false;
  if (writeVtkImage(fileName, render(sizeDialog.getWidth(), sizeDialog.getHeight()))) return true;
  // The file name is put in after translation, so a translated text may place %0 where it likes.
  prompts().warning(parent, tr("Warning"), tr("Unable to save screenshot:\r\n%0").replace("%0", fileName),
                    QMessageBox::Ok);
  return false;
}

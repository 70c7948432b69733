#pragma once

#include <QDialog>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>

#include "tavri/ms/importer/imzml/ImzmlConfig.h"

namespace Ui {
class ImzmlConfigDialog;
}

/// Asks for what an imzML file leaves open or states unreliably: the pixel size in µm and the
/// spectrum representation. Items the file states reliably stay disabled; the result has every
/// item OK.
class ImzmlConfigDialog : public QDialog {
  Q_OBJECT

public:
  ImzmlConfigDialog(const tavri::ms::importer::imzml::ImzmlConfig& config, QWidget* parent);
  ~ImzmlConfigDialog() override;

  /// The sizes as entered (a size left as the file gave it keeps the file's exact value) and
  /// the representation chosen, every item OK.
  tavri::ms::importer::imzml::ImzmlConfig getConfig() const;

public Q_SLOTS:
  void onTimeout();
  void validate();
  void on_lockPixelSize_clicked(bool checked);

protected:
  bool eventFilter(QObject* object, QEvent* event) override;

private:
  /// Frames the widget red for Error, yellow for Warning; OK restores its own style sheet.
  void markWidget(QWidget* widget, tavri::ms::importer::imzml::ImzmlConfigStatus status);

  std::unique_ptr<Ui::ImzmlConfigDialog> ui_;
  tavri::ms::importer::imzml::ImzmlConfig original_;
  double shownWidth_ = 0.0;
  double shownHeight_ = 0.0;
  bool sizesEditable_ = false;
  std::map<QWidget*, QString> styleSheets_;
  QMetaObject::Connection lockConnection_;
  QPointer<QObject> focusWidget_;
};

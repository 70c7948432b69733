#pragma once

#include <QDialog>
#include <QString>

class TavriLabModel;

/// The frame of every analysis dialog: titled with the analysis's name, over the central
/// model. For now the dialogs hold nothing; their contents arrive with the analysis modules.
class ModuleBase : public QDialog {
  Q_OBJECT

public:
  ModuleBase(const QString& name, TavriLabModel* model, QWidget* parent);
  ~ModuleBase() override;

protected:
  TavriLabModel* model_;
};

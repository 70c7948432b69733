#pragma once

#include <QObject>

#include <string>

namespace tavri::ms {
class MetaInformation;
}

class TavriLabModel;

/// Base of every GUI model: a name (its group in bookmarks), the central model it belongs to,
/// and saving, restoring, clearing and refreshing from the open project.
class ModelsBase : public QObject {
  Q_OBJECT

public:
  ModelsBase(const std::string& name, TavriLabModel* model, QObject* parent);
  ~ModelsBase() override;

  /// Writes the model's state below the current group of the bookmark tree.
  virtual void saveState(tavri::ms::MetaInformation& state) = 0;
  virtual void restoreState(tavri::ms::MetaInformation& state) = 0;
  /// Back to the empty state.
  virtual void clear() = 0;
  /// Re-reads what the model shows from the open project; each model says what true means.
  virtual bool update();

  const std::string& getName() const { return name_; }
  void setName(const std::string& name) { name_ = name; }
  TavriLabModel* getModel() const { return model_; }

private:
  std::string name_;
  TavriLabModel* model_;
};

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/Model/ModelsBase.h"

/// An ordered list of models that owns its members and has a current one. A list is itself a
/// model: it saves its members as the groups "00000", "00001", ... below its own group.
/// A removed member's `destroyed` signal is the only notice of its removal.
class ModelListBase : public ModelsBase {
  Q_OBJECT

public:
  ModelListBase(const std::string& name, TavriLabModel* model, QObject* parent);
  /// Deletes the members without any signal of the list.
  ~ModelListBase() override;

  std::size_t size() const { return models_.size(); }
  bool isEmpty() const { return models_.empty(); }
  /// Position by identity, -1 when the model is not a member.
  int indexOf(QObject* model) const;
  ModelsBase* getCurrent() const { return current_; }
  /// An index at or beyond the end leaves the list without a current member.
  void setCurrentIndex(std::size_t index);
  /// A model that is not a member clears the current member.
  void setCurrent(ModelsBase* model);
  void remove(ModelsBase* model);
  /// Out-of-range indexes are ignored. Removing the current member makes the previous one
  /// current (the next one for the first).
  void removeAt(int index);
  void swap(int index1, int index2);

  /// Bulk changes nest; the signals mark only the outermost one.
  void beginBulkChange();
  void endBulkChange();
  bool isInBulkChange() const { return bulkChangeCount_ != 0; }

  /// Updates every member, without stopping early; true when any member changed.
  bool updateAll();

  void saveState(tavri::ms::MetaInformation& state) override;
  /// Recreates the members from the state.
  void restoreState(tavri::ms::MetaInformation& state) override;
  /// Without `recreate`, the stored entries go to the existing members in order.
  void restoreState(tavri::ms::MetaInformation& state, bool recreate);
  void clear() override;

  /// Creates a member, appends it and returns it.
  virtual ModelsBase* add() = 0;

Q_SIGNALS:
  void beginBulkChangeSignal();
  void endBulkChangeSignal();
  void added(int idx);
  void currentChanged();
  void swapped(int idx1, int idx2);

protected:
  /// Appends a new member and announces it.
  void append(ModelsBase* member);
  ModelsBase* memberAt(int index) const;

private:
  ModelsBase* current_ = nullptr;
  std::vector<ModelsBase*> models_;
  std::uint64_t bulkChangeCount_ = 0;
};

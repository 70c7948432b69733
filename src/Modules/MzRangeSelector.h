#pragma once

#include "Storage/StorageObjectComboBox.h"

class TavriLabModel;

/// The analysis dialogs' chooser of one m/z range: a stored-object chooser that shows after
/// the chosen range's name how many intervals it holds, "(120 m/z intervals)".
class MzRangeSelector : public StorageObjectComboBox {
  Q_OBJECT

public:
  explicit MzRangeSelector(QWidget* parent = nullptr);
  ~MzRangeSelector() override;

  /// Which entry is current after `showRangesOf`.
  enum class Initial { ProjectCurrent, Empty };

  /// The open project's m/z ranges and the empty entry, the one the main window shows current
  /// (or the empty entry); nothing without a project.
  void showRangesOf(TavriLabModel& model, Initial initial = Initial::ProjectCurrent);

public Q_SLOTS:
  void onCurrentObjectChanged(tavri::ms::StorageObjectPtr object);
};

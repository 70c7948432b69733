#pragma once

#include <QObject>

#include <string>

/// The GUI's central model: mirrors the open project for every view and panel.
class TavriLabModel : public QObject {
  Q_OBJECT

public:
  TavriLabModel(const std::string& name, QObject* parent);
  ~TavriLabModel() override;
};

#pragma once

#include <QImageIOPlugin>

/// Stands in for the "vips" image-format plug-in: reads bytes that start with "TESTVIPS" as a
/// 3 × 2 green image and counts the readers it makes.
class TestVipsImagePlugin : public QImageIOPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "TestVipsImagePlugin.json")

public:
  Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
  QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override;

  static int createdHandlers;
};

/*
 * Passes a source model through but gives no header for sections after 1, in either orientation.
 */
#include "ReportTable/MzReportTable/TwoColumnProxy.h"

TwoColumnProxy::TwoColumnProxy(QObject* parent) : QIdentityProxyModel(parent) {}

QVariant TwoColumnProxy::headerData(int section, Qt::Orientation orientation, int role) const {
  if (section > 1) return {};
  return QIdentityProxyModel::headerData(section, orientation, role);
}

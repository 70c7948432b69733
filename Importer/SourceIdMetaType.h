#pragma once

#include <QMetaType>

#include "tavri/ms/importer/Source.h"  // for the complete type Qt's meta type wants
#include "tavri/ms/importer/SourceId.h"

// Source ids travel in signals between the wizard's pages, the tree and the sequence view.
Q_DECLARE_METATYPE(tavri::ms::importer::SourceId)

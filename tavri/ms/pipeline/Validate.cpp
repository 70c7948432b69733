/*
 * Assembles a composite from three items and does no computing itself. The validation set takes
 * two paths: joined into one region list it feeds the classification, and with its groups intact
 * it feeds the comparison, which also receives the labels the classification produces.
 */
#include "tavri/ms/pipeline/Validate.h"

#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/StorageObject.h"
#include "tavri/ms/pipeline/Classify.h"
#include "tavri/ms/pipeline/JoinRegionLists.h"
#include "tavri/ms/pipeline/ValidationCore.h"
#include "tavri/ms/pipeline/connectPorts.h"

namespace tavri::ms::pipeline {

Validate::Validate() {
  registerInput(spectraGroupIn, 1, "");
  registerInput(validationSetIn, 1, "");
  registerInput(saveNameIn, 1, "");
  registerInput(modelIn, 1, "");
  registerInput(resultStorageIn, 1, "Storage to store the results");
  registerInput(metaInformationIn, 0, "");

  auto* regions = add<JoinRegionLists>();
  auto* classify = add<Classify>();
  auto* validation = add<ValidationCore>();

  connectPorts(validationSetIn, regions->groupsInput_);
  connectPorts(spectraGroupIn, classify->spectraGroupIn);
  connectPorts(modelIn, classify->modelIn);
  connectPorts(metaInformationIn, classify->metaInformationIn);
  connectPorts(saveNameIn, classify->saveNameIn);
  connectPorts(regions->regionsOutput_, classify->regionsIn);
  connectPorts(resultStorageIn, classify->resultStorageIn);
  connectPorts(classify->labelsOut, validation->labelsInput_);
  // Forwarded a second time because the comparison takes the group index as the expected class.
  connectPorts(validationSetIn, validation->validationSetInput_);

  connectPorts(validation->testedOutput_, testedCountOut);
  connectPorts(validation->correctOutput_, correctCountOut);
  // Comes straight from the classification, so it does not depend on the comparison, which pushes
  // no counts when no spot was tested.
  connectPorts(classify->objectsOut, objectsOut);
}

}  // namespace tavri::ms::pipeline

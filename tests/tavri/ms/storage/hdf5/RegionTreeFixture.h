#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"

namespace tavri::test {

/// A project on a 3 × 2 raster with the regions root ⊃ a ⊃ a1 ⊃ a11, root ⊃ b and root ⊃ c.
/// "Organ" (id "organ") is a text attribute with the default flags, so inheritable: "Kidney"
/// (id "kidney") on a, "Liver" ("liver") on b. "Stage" ("stage") is a number attribute without
/// INHERITABLE: "2" ("two") on a.
class RegionTreeFixture : public testing::Test {
protected:
  RegionTreeFixture();

  /// The storage's object of the id as the kind asked for; empty when it is none.
  template <typename Kind = ms::Region>
  std::shared_ptr<Kind> get(const std::string& id) const {
    return std::dynamic_pointer_cast<Kind>(storage_->getObject(id));
  }
  /// The id of the region's "Organ" value ("none" without one).
  std::string organOf(const std::string& regionId, bool inherit) const;
  /// The ids of the region's direct sub-regions, in order.
  std::vector<std::string> childrenOf(const std::string& regionId) const;

  TempDir dir_;
  OpenedProject project_;
  std::shared_ptr<ms::IStorage> storage_;
};

/// The ids of the regions, "(gone)" for an empty entry.
std::vector<std::string> idsOf(const std::vector<std::shared_ptr<ms::Region>>& regions);

/// The entries of a signal log without "changed …": the links and removals of an edit, without
/// the outline and date upkeep of the values it touches.
std::vector<std::string> structuralSignals(const SignalLog& signals);

}  // namespace tavri::test

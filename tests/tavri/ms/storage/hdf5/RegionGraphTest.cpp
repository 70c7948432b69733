/*
 * Checks the graph that mirrors a project's regions, attributes and values, together with its
 * query, command and edge filter helpers. Edges run from a region to its sub-regions and to its
 * values, and from an attribute to its values; the answers and refusals below depend on these
 * directions. The fixture writes and opens a small project, and the tests then work on the graph
 * directly instead of going through the storage's own editing calls. The error cases fix the
 * assertion texts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/regiongraph/AttributeEdgeFilter.h"
#include "tavri/ms/regiongraph/RegionGraph.h"
#include "tavri/ms/regiongraph/RegionGraphCommands.h"
#include "tavri/ms/regiongraph/RegionGraphQuery.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace tavri::ms::regiongraph {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

// Regions: root ⊃ a ⊃ a1 ⊃ a11, root ⊃ b. Attribute "organ" with value "kidney" on a1 and
// "liver" on nobody; attribute "stage" with value "two" on b.
class RegionGraphRules : public testing::Test {
public:
  // The members are public because the functions of the error cases reach them from outside the
  // class. dir_ comes first, since the project needs its path and has to be closed before the
  // directory goes.
  test::TempDir dir_;
  // liver is carried by no region, and such a value gets no node in the graph. Several tests below
  // rely on that.
  test::OpenedProject project_ = test::openProject(test::TestProject(dir_.file("p.tvl"))
                                                       .region("/Regions", "a", "A", {0})
                                                       .region("/Regions/a", "a1", "A1", {0})
                                                       .region("/Regions/a/a1", "a11", "A11", {0})
                                                       .region("/Regions", "b", "B", {1})
                                                       .attribute("organ", "Organ", 0)
                                                       .attribute("stage", "Stage", 1)
                                                       .attributeValue("organ", "kidney", "Kidney", {"a1"})
                                                       .attributeValue("organ", "liver", "Liver", {})
                                                       .attributeValue("stage", "two", "2", {"b"})
                                                       .write());
  std::shared_ptr<IStorage> storage_ = project_.storage;
  std::shared_ptr<RegionGraph> graph_ = storage_->getRegionGraph();

  // Gives null when the object is of another kind, so Kind has to match before the result is
  // dereferenced.
  template <typename Kind>
  std::shared_ptr<Kind> get(const std::string& id) {
    return std::dynamic_pointer_cast<Kind>(storage_->getObject(id));
  }
  std::string idOf(RegionGraph::Node node) const { return graph_->getNodeId(node).getId(); }
};

TEST_F(RegionGraphRules, AnswersTreeAndAttributeQuestions) {
  const RegionGraphQuery query(storage_);
  // The root has no parent; the answer is an empty result, not an error.
  EXPECT_FALSE(query.getParent(*get<Region>("Regions")));
  EXPECT_EQ(idOf(*query.getParent(*get<Region>("a"))), "Regions");
  const auto children = query.getChildren(*get<Region>("Regions"));
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(idOf(children[0]), "a");
  EXPECT_EQ(idOf(children[1]), "b");

  const auto organ = get<AttributeRegion>("organ");
  EXPECT_TRUE(query.hasValueInAncestors(*get<Region>("a1"), *organ));   // itself
  EXPECT_TRUE(query.hasValueInAncestors(*get<Region>("a11"), *organ));  // its parent
  EXPECT_FALSE(query.hasValueInAncestors(*get<Region>("b"), *organ));   // a sibling branch
  // The search downwards leaves out the region it starts from: a1 carries kidney, but a11 below it
  // has no value of its own. The search upwards includes the start, as the first check of "organ"
  // shows.
  EXPECT_FALSE(query.hasValueInDescendants(*get<Region>("a1"), *organ));
  EXPECT_TRUE(query.hasValueInDescendants(*get<Region>("a"), *organ));

  // The filter is bound to one attribute and accepts an edge when it leads to a value of that
  // attribute.
  const AttributeEdgeFilter filter(graph_, *organ);
  const auto b = graph_->getNode("b");
  const auto root = graph_->getNode("Regions");
  for (const auto& edge : graph_->getOutEdges(b)) EXPECT_FALSE(filter(edge));     // a value of "stage"
  for (const auto& edge : graph_->getOutEdges(root)) EXPECT_FALSE(filter(edge));  // sub-region edges
  const auto a1Edges = graph_->getOutEdges(graph_->getNode("a1"));  // its value and its sub-region
  EXPECT_EQ(std::count_if(a1Edges.begin(), a1Edges.end(), filter), 1);
}

// Removing nodes must not leave an id pointing at a different node. The way from id to node and
// back to the id shows this for each node that stays.
TEST_F(RegionGraphRules, KeepsEveryNodeFindableAfterRemovals) {
  RegionGraphCommands commands(graph_);
  // Afterwards no region carries kidney, yet its node stays, as the second loop checks.
  commands.removeValueFromRegion(*get<AttributeValueRegion>("kidney"), *get<Region>("a1"));
  // Takes a1 and a11 along with a.
  commands.removeRegion(*get<Region>("a"));
  for (const char* id : {"a", "a1", "a11"}) EXPECT_FALSE(graph_->hasNode(id)) << id;
  for (const char* id : {"Regions", "b", "organ", "stage", "two", "kidney"}) {
    ASSERT_TRUE(graph_->hasNode(id)) << id;
    EXPECT_EQ(idOf(graph_->getNode(id)), id);
  }
}

TEST_F(RegionGraphRules, MovesARegionBehindTheNewParentsChildren) {
  // The new parent is the first argument. a1 moves up from a to the root, where a and b already
  // occupy indices 0 and 1.
  RegionGraphCommands(graph_).moveRegion(*get<Region>("Regions"), *get<Region>("a1"));
  const RegionGraphQuery query(graph_);
  const auto children = query.getChildren(*get<Region>("Regions"));
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(idOf(children[2]), "a1");
  EXPECT_TRUE(query.getChildren(*get<Region>("a")).empty());
}

// One forbidden call: run gets the fixture and has to throw, and text must occur in the message.
// name becomes part of the test's name.
struct GraphErrorCase {
  const char* name;
  std::function<void(RegionGraphRules&)> run;
  const char* text;
};

class RegionGraphErrors : public RegionGraphRules, public testing::WithParamInterface<GraphErrorCase> {};

// The message is searched for three parts: the source path, the text with its failed condition,
// and the heading of the backtrace. A comparison of the whole message would break whenever the
// backtrace differs.
TEST_P(RegionGraphErrors, RaiseTheirAssertionTexts) {
  EXPECT_THAT([this] { GetParam().run(*this); },
              ThrowsMessage<std::runtime_error>(AllOf(HasSubstr("tavri/ms/regiongraph/"), HasSubstr(GetParam().text),
                                                      HasSubstr("-- Tavri lib backtrace:"))));
}

// Each case runs on a fixture of its own, so the graph one case has touched is not seen by the
// next.
INSTANTIATE_TEST_SUITE_P(
    RegionGraph, RegionGraphErrors,
    testing::Values(
        GraphErrorCase{"moveRoot",
                       [](RegionGraphRules& t) {
                         // A move replaces the edge from the old parent and expects exactly one;
                         // the root has none.
                         RegionGraphCommands(t.graph_).moveRegion(*t.get<Region>("a"), *t.get<Region>("Regions"));
                       },
                       ": The root region cannot be moved or region has no parents. (oldParent.size() == 1)"},
        GraphErrorCase{"attributeWithValues",
                       [](RegionGraphRules& t) {
                         // kidney still hangs from organ, so the attribute may not go yet.
                         RegionGraphCommands(t.graph_).removeAttributeRegion(*t.get<AttributeRegion>("organ"));
                       },
                       ": Attribute still has some values.  (outEdgesIsParent.empty())"},
        GraphErrorCase{"valueStillCarried",
                       [](RegionGraphRules& t) {
                         // a1 still carries kidney. A value has to be unlinked from its regions
                         // before it can be removed.
                         RegionGraphCommands(t.graph_).removeAttributeValueRegion(*t.get<AttributeValueRegion>("kidney"));
                       },
                       ": Still non-empty set of regions have this value. (inEdgeHasValue.empty())"},
        GraphErrorCase{"unlinkSubRegion",
                       [](RegionGraphRules& t) {
                         // There is an edge from a to a1, but it is a sub-region edge, and this
                         // call accepts value edges alone.
                         t.graph_->removeValueFromRegion(t.graph_->getNode("a"), t.graph_->getNode("a1"));
                       },
                       ": Invalid nodes provided. (getEdgeType( e.first ) == EdgeType::HAS_VALUE)"},
        GraphErrorCase{"valueWithoutNode",
                       [](RegionGraphRules& t) {
                         // liver has no node, so looking it up fails, although the object itself
                         // exists in the storage.
                         RegionGraphCommands(t.graph_).removeValueFromRegion(*t.get<AttributeValueRegion>("liver"),
                                                                            *t.get<Region>("a"));
                       },
                       ": AbstractRegion is not available.  (iter != regionMap_.end())"},
        GraphErrorCase{"parentWithoutNode",
                       [](RegionGraphRules& t) {
                         // The parent is looked up in the same way, and liver again serves as an
                         // object the graph does not know.
                         RegionGraphCommands(t.graph_).addRegion(*t.get<AttributeValueRegion>("liver"), "new");
                       },
                       ": AbstractRegion is not available.  (iter != regionMap_.end())"},
        GraphErrorCase{"twice", [](RegionGraphRules& t) { t.graph_->addRegion(t.graph_->getNode("b"), "a"); },
                       ": Element already inserted.  (p.second)"},
        GraphErrorCase{"notARegion",
                       [](RegionGraphRules& t) { t.graph_->getRegion(*t.storage_, t.graph_->getNode("organ")); },
                       ": Require a region type. (isRegionType( node, RegionType::Region ))"},
        GraphErrorCase{"notAnAttribute",
                       [](RegionGraphRules& t) { t.graph_->getAttributeRegion(*t.storage_, t.graph_->getNode("b")); },
                       ": Require a attribute region type. (isRegionType( node, RegionType::AttributeRegion ))"},
        GraphErrorCase{"emptyId", [](RegionGraphRules&) { StorageObjectIdHolder(""); },
                       ": StorageObjectIdHolder: An id is not allowed to be empty. (!id.empty())"},
        GraphErrorCase{"noGraph", [](RegionGraphRules&) { RegionGraphCommands(nullptr); }, ": Object graph is null."}),
    [](const auto& info) { return std::string(info.param.name); });

// Repeating a link or removing one that is not there changes nothing. This differs from addRegion,
// which refuses an id it already has.
TEST_F(RegionGraphRules, IgnoresRepeatedLinksAndUnlinksOfUncarriedValues) {
  RegionGraphCommands commands(graph_);
  const auto a1 = get<Region>("a1");
  const auto kidney = get<AttributeValueRegion>("kidney");
  // Two edges: to kidney and to a11.
  const auto before = graph_->getOutEdges(graph_->getNode("a1")).size();
  commands.addValueToRegion(*a1, *kidney);
  EXPECT_EQ(graph_->getOutEdges(graph_->getNode("a1")).size(), before);
  // Adding a known attribute again returns the node it already has.
  EXPECT_EQ(graph_->addAttributeRegion(*get<AttributeRegion>("organ")), graph_->getNode("organ"));
  // Both nodes exist and merely lack an edge between them, which is accepted. A value without a
  // node, such as liver, would throw here, as the error cases show.
  commands.removeValueFromRegion(*get<AttributeValueRegion>("two"), *a1);  // carried by b only
  EXPECT_EQ(graph_->getOutEdges(graph_->getNode("a1")).size(), before);
  commands.removeAttributeValueRegion(*get<AttributeValueRegion>("liver"));  // never got a node
}

}  // namespace
}  // namespace tavri::ms::regiongraph

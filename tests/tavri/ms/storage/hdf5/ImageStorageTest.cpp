/*
 * Runs optical images, bookmarks and references through a project storage and checks the result
 * from several sides: the objects' own getters, the signals the storage sends, and h5py, which
 * reads the written file without the storage's code. Image content first goes to a file in the
 * fixture's directory and comes back as a record, so bytes and type take the path of a real image
 * file. Each test opens a new project in SetUp, which is why expected counts cover only what the
 * test itself added.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "tavri/InvalidParameterException.h"
#include "tavri/ms/Bookmark.h"
#include "tavri/ms/FileBytes.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/SamplePositions.h"
#include "tests/tavri/ms/storage/hdf5/StoredResultsFixture.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using testing::ElementsAre;

// Scales x and y alike but shifts x only; elements not set here keep what a default
// TransformMatrix holds.
TransformMatrix imageStorageTransform(double scale, double x) {
  TransformMatrix matrix;
  matrix(0, 0) = scale;
  matrix(1, 1) = scale;
  matrix(0, 3) = x;
  return matrix;
}

class ImageStorage : public test::StoredResultsFixture {
protected:
  void SetUp() override { open(newProject()); }

  // The temporary stream is destroyed at the end of its statement, which flushes and closes the
  // file before it is read back. Binary mode keeps line ends and zero bytes as given.
  ImageRecord image(const std::string& content, const std::string& name) {
    std::ofstream(dir_.file(name), std::ios::binary) << content;
    return readFileBytes(dir_.file(name));
  }
};

TEST_F(ImageStorage, StoresAnOpticalImageWithTheFilesBytes) {
  // The length is needed because of the zero byte: without it the string would end after the 8
  // bytes before it. Those 8, the zero, 0xff and " tail" make 15, the shape h5py reports below.
  const std::string content("\x89PNG\r\n\x1a\n\0\xff tail", 15);
  const auto record = image(content, "section.png");
  test::SignalLog signals(storage());
  // The two matrices undo each other in x: 1 becomes 2 * 1 + 10 = 12, and 0.5 * 12 - 5 = 1 again.
  const auto optical = storage().addOpticalImage(ObjectName("Section"), record, imageStorageTransform(2, 10),
                                                 imageStorageTransform(0.5, -5), {0, 2});
  const std::string id = optical->getId();
  EXPECT_THAT(signals.entries(), ElementsAre("added OpticalImage " + id));
  EXPECT_EQ(optical->getImageData(), record);
  EXPECT_EQ(optical->getWorld2Px()(0, 0), 0.5);
  EXPECT_EQ(optical->getWorld2Px()(0, 3), -5.0);
  EXPECT_EQ(optical->getSpots(), SpotList({0, 2}));
  EXPECT_EQ(HDF5StorageTestAccess::getTransform(storage(), *optical)(0, 3), 10.0);
  HDF5StorageTestAccess::setTransform(storage(), *optical, imageStorageTransform(3, 7));
  EXPECT_EQ(HDF5StorageTestAccess::getTransform(storage(), *optical)(0, 3), 7.0);
  EXPECT_EQ(storage().getOpticalImages().size(), 1u);
  // The 7.0 expected here comes from the later setTransform, so the replacement must have reached
  // the file, not just the getter.
  EXPECT_EQ(h5py("g = h5py.File(sys.argv[1], 'r')['OpticalImages/" + id +
                 "']\n"
                 "print(sorted(g.keys()), g['ImageData'].shape, g['ImageData'][:].tobytes() == open('" +
                 dir_.file("section.png") +
                 "', 'rb').read(), g['ImageType'][0].decode(), g['Transform'].dtype, g['Transform'].shape, "
                 "g['Transform'][0, 3], g['World2Px'][0, 0])\n"),
            "['ImageData', 'ImageType', 'SpotList', 'Transform', 'World2Px'] (15,) True .png float64 (4, 4) 7.0 0.5\n");
}

TEST_F(ImageStorage, RefusesAnImageWithoutTypeBeforeWritingAnything) {
  // Built by hand, since a record read from a named file would bring its extension as the type.
  ImageRecord untyped;
  untyped.bytes = {'a', 'b'};
  EXPECT_THAT([&] { storage().addOpticalImage(ObjectName("Scan"), untyped, {}, {}, {}); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("The image of optical image Scan has no image type")));
  // The exception alone would not show that no half-made group stayed behind in the file.
  EXPECT_TRUE(file().getChildGroups(Hdf5Path("/OpticalImages")).empty());
}

TEST_F(ImageStorage, KeepsABookmarksInfoAndImages) {
  MetaInformation info;
  info.setValue("View/Zoom", "2.5");
  info.setValue("Layout", "tiles");
  const auto screenshot = image("first image", "shot.jpg");
  test::SignalLog signals(storage());
  const auto bookmark = storage().addBookmark(ObjectName("Session"), info, screenshot);
  const std::string id = bookmark->getId();
  // The image is announced as a change before the bookmark itself is, so a listener can meet an id
  // it has not yet seen added.
  EXPECT_THAT(signals.entries(), ElementsAre("changed Bookmark " + id, "added Bookmark " + id));
  EXPECT_EQ(bookmark->getInfo().getValues(), info.getValues());
  EXPECT_THAT(bookmark->getImages(), ElementsAre(screenshot));
  bookmark->addImage(ImageRecord());  // no bytes: nothing stored
  bookmark->addImage(image("second", "shot2.png"));
  EXPECT_EQ(bookmark->getImages().size(), 2u);
  MetaInformation changed;
  changed.setValue("Layout", "stack");
  // Setting info merges by key: "Layout" is replaced, while "View/Zoom", absent from the new
  // values, stays.
  bookmark->setInfo(changed);
  EXPECT_EQ(bookmark->getInfo().getValue("Layout"), "stack");
  EXPECT_EQ(bookmark->getInfo().getValue("View/Zoom"), "2.5");
  // Storing no image still announces a change.
  signals.clear();
  const auto empty = storage().addBookmark(ObjectName("Plain"), MetaInformation(), ImageRecord());
  EXPECT_THAT(signals.entries(), ElementsAre("changed Bookmark " + empty->getId(), "added Bookmark " + empty->getId()));
  EXPECT_TRUE(empty->getImages().empty());
  EXPECT_EQ(storage().getBookmarks().size(), 2u);
  // The slash in "View/Zoom" must not split the key: it remains one attribute name. Every child
  // other than 'info' is an image with its type as an attribute.
  EXPECT_EQ(h5py("g = h5py.File(sys.argv[1], 'r')['Bookmarks/" + id +
                 "']\n"
                 "print(sorted(g['info'].attrs.keys()))\n"
                 "print(sorted(g[n].attrs['imageType'][0].decode() for n in g.keys() if n != 'info'))\n"),
            "['Layout', 'View/Zoom']\n['.jpg', '.png']\n");
}

TEST_F(ImageStorage, KeepsReferencesToObjectsThatStillExist) {
  const auto bookmark = storage().addBookmark(ObjectName("Session"), MetaInformation(), image("x", "x.png"));
  const auto kept = storage().addSamplePositions(ObjectName("Kept"), {1});
  const auto gone = storage().addSamplePositions(ObjectName("Gone"), {2});
  HDF5StorageTestAccess::addReference(storage(), *bookmark, *kept);
  HDF5StorageTestAccess::addReference(storage(), *bookmark, *gone);
  // Removed only after both references exist, so one of them has lost its target when they are
  // read.
  storage().removeObject(*gone);
  const auto references = HDF5StorageTestAccess::getReferences(storage(), *bookmark);
  // Stops the test here on a wrong count, as front() of an empty list is undefined.
  ASSERT_EQ(references.size(), 1u);
  EXPECT_EQ(references.front()->getId(), kept->getId());
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5

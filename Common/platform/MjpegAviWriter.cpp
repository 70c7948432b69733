/*
 * Builds a Motion JPEG AVI in one pass over the frames, with a return to the beginning at the end.
 * `Start` reserves zeroed room for the header, each `Write` compresses the input in memory and
 * appends it as a chunk, and `End` appends the index and fills in the header, whose sizes are
 * known only then. The private state exists from a successful `Start` to `End` and carries the
 * frame list and end position that index and header are computed from. After an error `Write` does
 * nothing until another `Start` succeeds.
 */
#include "Common/platform/MjpegAviWriter.h"

#include <vtkErrorCode.h>
#include <vtkImageData.h>
#include <vtkJPEGWriter.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkUnsignedCharArray.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <limits>
#include <vector>

vtkStandardNewMacro(MjpegAviWriter);

namespace {

// Bytes before the first frame: RIFF, the header list (main, stream and format headers) and
// the start of the frame list. Every size in them is known only at the end.
constexpr std::uint32_t mjpegAviHeaderSize = 224;
// Offsets in the idx1 index count from the "movi" tag.
constexpr std::uint32_t mjpegAviMoviTag = 220;
// The same number in two different fields: this one is for the main header's flags, the next for
// an index entry's flags.
constexpr std::uint32_t mjpegAviHasIndex = 0x10;
constexpr std::uint32_t mjpegAviKeyFrame = 0x10;
// JPEG quality of the three quality steps.
constexpr std::array<int, 3> mjpegAviJpegQuality{50, 75, 95};

// Little-endian fields, as RIFF has them.
class MjpegAviBytes {
public:
  // Copies exactly four characters, so the text must have at least that many.
  void tag(const char* fourCc) { bytes_.insert(bytes_.end(), fourCc, fourCc + 4); }
  // Lowest byte first: 0x01020304 becomes 04 03 02 01.
  void u32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(char((value >> (8 * i)) & 0xff));
  }
  void u16(std::uint16_t value) {
    bytes_.push_back(char(value & 0xff));
    bytes_.push_back(char(value >> 8));
  }
  const std::vector<char>& bytes() const { return bytes_; }

private:
  std::vector<char> bytes_;
};

}  // namespace

struct MjpegAviWriter::Impl {
  struct Frame {
    std::uint32_t offset;
    std::uint32_t size;
  };

  // Must come out at exactly `mjpegAviHeaderSize` bytes, since it is laid over the reserved room
  // and the first frame follows at once. A field added here changes that constant, the tag offset
  // and the enclosing list sizes.
  std::vector<char> header(int rate) const {
    const std::uint32_t frameCount = std::uint32_t(frames.size());
    MjpegAviBytes out;
    out.tag("RIFF");
    // A RIFF size leaves out its own tag and size field, 8 bytes together.
    out.u32(fileSize - 8);
    out.tag("AVI ");
    out.tag("LIST");
    // The list's type tag and two chunks with their 8-byte heads: 4 + (8 + 56) + (8 + 116) = 192.
    out.u32(192);
    out.tag("hdrl");
    out.tag("avih");
    out.u32(56);
    // Microseconds per frame, rounded down: 25 per second gives 40000, 30 gives 33333.
    out.u32(std::uint32_t(1000000 / rate));
    // The peak data rate is multiplied in 64 bits and capped, as a large frame at a high rate can
    // pass the 32-bit field.
    out.u32(std::uint32_t(std::min<std::uint64_t>(std::uint64_t(largestFrame) * std::uint64_t(rate),
                                                  std::numeric_limits<std::uint32_t>::max())));
    out.u32(0);
    out.u32(mjpegAviHasIndex);
    out.u32(frameCount);
    out.u32(0);
    out.u32(1);
    out.u32(largestFrame);
    out.u32(width);
    out.u32(height);
    for (int i = 0; i < 4; ++i) out.u32(0);
    out.tag("LIST");
    // The same sum one level down: 4 + (8 + 56) + (8 + 40) = 116.
    out.u32(116);
    out.tag("strl");
    out.tag("strh");
    out.u32(56);
    out.tag("vids");
    out.tag("MJPG");
    out.u32(0);
    out.u16(0);
    out.u16(0);
    out.u32(0);
    // Scale 1 with the rate after it states the frames per second exactly, without the rounding of
    // the microseconds above.
    out.u32(1);
    out.u32(std::uint32_t(rate));
    out.u32(0);
    out.u32(frameCount);
    out.u32(largestFrame);
    out.u32(0xffffffff);
    out.u32(0);
    out.u16(0);
    out.u16(0);
    out.u16(std::uint16_t(width));
    out.u16(std::uint16_t(height));
    out.tag("strf");
    out.u32(40);
    out.u32(40);
    out.u32(width);
    out.u32(height);
    out.u16(1);
    out.u16(24);
    out.tag("MJPG");
    out.u32(width * height * 3);
    for (int i = 0; i < 4; ++i) out.u32(0);
    out.tag("LIST");
    // Counted from the "movi" tag, so a movie without frames has size 4.
    out.u32(moviEnd - mjpegAviMoviTag);
    out.tag("movi");
    return out.bytes();
  }

  std::ofstream file;
  std::vector<Frame> frames;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t largestFrame = 0;
  // File position where the next chunk goes.
  std::uint64_t moviEnd = mjpegAviHeaderSize;
  std::uint32_t fileSize = 0;
  vtkNew<vtkJPEGWriter> jpeg;
};

MjpegAviWriter::MjpegAviWriter() = default;

MjpegAviWriter::~MjpegAviWriter() = default;

void MjpegAviWriter::Start() {
  // Stays set on each early return, so a `Write` after a failed `Start` ends at once.
  Error = 1;
  if (impl_) {
    vtkErrorMacro("Movie already started.");
    SetErrorCode(vtkGenericMovieWriter::InitError);
    return;
  }
  if (!GetInputAlgorithm(0, 0)) {
    vtkErrorMacro("Please specify an input.");
    SetErrorCode(vtkGenericMovieWriter::NoInputError);
    return;
  }
  if (!FileName) {
    vtkErrorMacro("Please specify a filename.");
    SetErrorCode(vtkErrorCode::NoFileNameError);
    return;
  }
  auto impl = std::make_unique<Impl>();
  impl->file.open(FileName, std::ios::binary | std::ios::trunc);
  // Room for the header, written with its sizes at the end.
  impl->file.write(std::vector<char>(mjpegAviHeaderSize).data(), mjpegAviHeaderSize);
  if (!impl->file) {
    vtkErrorMacro("Cannot create file " << FileName);
    SetErrorCode(vtkErrorCode::CannotOpenFileError);
    return;
  }
  impl_ = std::move(impl);
  Error = 0;
}

void MjpegAviWriter::Write() {
  if (Error) return;
  if (!impl_) {
    vtkErrorMacro("Movie not started.");
    Error = 1;
    SetErrorCode(vtkGenericMovieWriter::InitError);
    return;
  }
  GetInputAlgorithm(0, 0)->UpdateWholeExtent();
  vtkImageData* input = GetImageDataInput(0);
  int dimensions[3];
  input->GetDimensions(dimensions);
  if (impl_->frames.empty()) {
    impl_->width = std::uint32_t(dimensions[0]);
    impl_->height = std::uint32_t(dimensions[1]);
  } else if (std::uint32_t(dimensions[0]) != impl_->width || std::uint32_t(dimensions[1]) != impl_->height) {
    vtkErrorMacro("Image not of the same size.");
    Error = 1;
    SetErrorCode(vtkGenericMovieWriter::ChangedResolutionError);
    return;
  }

  auto frame = vtkSmartPointer<vtkImageData>::New();
  frame->ShallowCopy(input);
  impl_->jpeg->SetInputData(frame);
  // The setter clamps `Quality` to 0 to 2, which keeps the index inside the table.
  impl_->jpeg->SetQuality(mjpegAviJpegQuality[std::size_t(Quality)]);
  impl_->jpeg->WriteToMemoryOn();
  impl_->jpeg->Write();
  vtkUnsignedCharArray* jpeg = impl_->jpeg->GetResult();
  if (impl_->jpeg->GetErrorCode() != vtkErrorCode::NoError || !jpeg) {
    vtkErrorMacro("Cannot compress the frame.");
    Error = 1;
    SetErrorCode(vtkGenericMovieWriter::CanNotCompress);
    return;
  }
  // RIFF chunks are padded to an even length: a JPEG of 101 bytes takes 102, while its size field
  // still says 101.
  const std::uint64_t size = std::uint64_t(jpeg->GetNumberOfValues());
  const std::uint64_t padded = size + (size & 1);
  // The frame, the index with its entry and the RIFF header must stay within 32-bit sizes.
  const std::uint64_t total = impl_->moviEnd + 8 + padded + 8 + 16 * (impl_->frames.size() + 1);
  // Checked before anything is written, so a refused frame leaves the file fit for `End`. A first
  // frame of 101 bytes gives 224 + 8 + 102 + 8 + 16 = 358.
  if (total > std::numeric_limits<std::uint32_t>::max()) {
    vtkErrorMacro("The AVI file would exceed 4 GiB.");
    Error = 1;
    SetErrorCode(vtkErrorCode::OutOfDiskSpaceError);
    return;
  }
  MjpegAviBytes chunk;
  chunk.tag("00dc");
  chunk.u32(std::uint32_t(size));
  impl_->file.write(chunk.bytes().data(), std::streamsize(chunk.bytes().size()));
  impl_->file.write(reinterpret_cast<const char*>(jpeg->GetPointer(0)), std::streamsize(size));
  if (padded != size) impl_->file.put('\0');
  if (!impl_->file) {
    vtkErrorMacro("Cannot write to file " << FileName);
    Error = 1;
    SetErrorCode(vtkErrorCode::OutOfDiskSpaceError);
    return;
  }
  // The first frame gets offset 224 - 220 = 4, just behind the tag. `moviEnd` must still be the
  // chunk's start here and moves on afterwards.
  impl_->frames.push_back({std::uint32_t(impl_->moviEnd - mjpegAviMoviTag), std::uint32_t(size)});
  impl_->largestFrame = std::max(impl_->largestFrame, std::uint32_t(size));
  impl_->moviEnd += 8 + padded;
}

void MjpegAviWriter::End() {
  if (!impl_) return;
  MjpegAviBytes index;
  index.tag("idx1");
  // Each entry is four fields of 4 bytes.
  index.u32(std::uint32_t(16 * impl_->frames.size()));
  for (const Impl::Frame& frame : impl_->frames) {
    index.tag("00dc");
    index.u32(mjpegAviKeyFrame);
    index.u32(frame.offset);
    index.u32(frame.size);
  }
  impl_->file.write(index.bytes().data(), std::streamsize(index.bytes().size()));
  // Has to be set before `header` is called, which reads it.
  impl_->fileSize = std::uint32_t(impl_->moviEnd + index.bytes().size());
  const std::vector<char> header = impl_->header(Rate);
  impl_->file.seekp(0);
  impl_->file.write(header.data(), std::streamsize(header.size()));
  impl_->file.close();
  // Closing flushes what is still buffered, so a late write error shows only now.
  if (!impl_->file) {
    vtkErrorMacro("Cannot write to file " << FileName);
    Error = 1;
    SetErrorCode(vtkErrorCode::OutOfDiskSpaceError);
  }
  // Released after a failure too, so that `Start` can begin another movie.
  impl_.reset();
}

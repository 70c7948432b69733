#pragma once

#include <vtkGenericMovieWriter.h>  // for the base class

#include <memory>

/// Writes its input, one frame per `Write`, into an AVI file of JPEG frames (Motion JPEG),
/// which common players read. Every frame must have the size of the first. The file is one
/// RIFF of at most 4 GiB: a frame that does not fit any more is refused with an error.
class MjpegAviWriter : public vtkGenericMovieWriter {
public:
  static MjpegAviWriter* New();
  vtkTypeMacro(MjpegAviWriter, vtkGenericMovieWriter);

  /// Frames per second, 1 to 5000.
  vtkSetClampMacro(Rate, int, 1, 5000);
  vtkGetMacro(Rate, int);
  /// 0 small files, 1 medium, 2 best pictures.
  vtkSetClampMacro(Quality, int, 0, 2);
  vtkGetMacro(Quality, int);

  /// Creates the file; sets the error flag when there is no input or no file name or the
  /// file cannot be created.
  void Start() override;
  void Write() override;
  /// Writes the index and the header and closes the file.
  void End() override;

protected:
  MjpegAviWriter();
  ~MjpegAviWriter() override;

  int Rate = 1000;
  int Quality = 2;

private:
  MjpegAviWriter(const MjpegAviWriter&) = delete;
  void operator=(const MjpegAviWriter&) = delete;

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

#pragma once

#include <vtkTextActor3D.h>

#include <string>

/// A 3D text whose bounds come from the text's measure, not from its rendered picture: VTK's
/// text actor renders the whole text again for every bounds asked after a move, and the tile
/// view asks for them many times per image. The bounds are those VTK's own would give; the text
/// is still rendered by VTK when drawn.
class TileLabelActor : public vtkTextActor3D {
public:
  static TileLabelActor* New();
  vtkTypeMacro(TileLabelActor, vtkTextActor3D);

  double* GetBounds() override;
  using vtkTextActor3D::GetBounds;

  /// Readies the text tools for the label's font at its size, whatever it will read: the font's
  /// face, the size and the glyphs by which every text's line height is measured, with those of
  /// `glyphs` (UTF-8). Only a text's other glyphs are left to its first measure.
  void prepareFont(const std::string& glyphs = " ");

protected:
  TileLabelActor();
  ~TileLabelActor() override;

private:
  TileLabelActor(const TileLabelActor&) = delete;
  void operator=(const TileLabelActor&) = delete;

  // The text's pixel box as rendered, for the text and text property it was measured for.
  bool measure(int box[4]);

  std::string measuredInput_;
  vtkMTimeType measuredProperty_ = 0;
  bool measured_ = false;
  bool measuredEmpty_ = true;
  int box_[4] = {0, 0, 0, 0};
};

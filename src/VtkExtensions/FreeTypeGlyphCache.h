#pragma once

#include <cstddef>

/// VTK's text tools keep FreeType's rendered glyphs in a cache. The FreeType of Debian 12
/// (2.12) creates that cache's manager without setting its weight, so on a heap that has been
/// used the cache believes itself full from the start and drops every glyph it is given: each
/// text drawn is loaded and rendered anew (hundreds of glyphs per ion image). `prepare` gives
/// the text tools a FreeType library whose allocations are zeroed, so the manager starts empty.
class FreeTypeGlyphCache {
public:
  /// Replaces the text tools' FreeType library while their glyph cache does not exist yet.
  /// Returns whether it did: once any text has been measured or drawn it leaves the library
  /// as it is (the cache already stands on it), and a second call changes nothing.
  static bool prepare();

  /// Blocks the prepared library has allocated so far: with a working cache, a text measured
  /// again allocates none.
  static std::size_t allocations();
};

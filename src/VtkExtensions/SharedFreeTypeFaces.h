#pragma once

#include <cstddef>

/// VTK's text tools key their FreeType faces by the whole text property, its size and colours
/// included, and open a face from the font's bytes for every new key: each new size a title is
/// fitted to, each new label colour, parses the font again (about 2 M instructions for the
/// embedded Arial, more than the text's glyphs). `install` gives the text tools' cache a face
/// requester that parses each font once and hands every key of that font the same face, with a
/// size of the key's own: FreeType's cache makes a key's size the face's current one whenever it
/// looks the key up, and the text tools look up their key before each text, so glyphs, metrics
/// and kerning come out as from a face of their own.
class SharedFreeTypeFaces {
public:
  /// Installs the requester while the text tools' cache does not exist yet. Returns whether it
  /// did: once any text has been measured or drawn, or with text tools of another kind (VTK's
  /// FontConfig tools look fonts up themselves), it leaves them as they are.
  static bool install();

  /// Fonts the installed requester has parsed so far, over every face it handed out.
  static std::size_t parsedFonts();
};

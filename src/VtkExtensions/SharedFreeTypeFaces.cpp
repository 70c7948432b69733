#include "src/VtkExtensions/SharedFreeTypeFaces.h"

#include <vtkFreeTypeTools.h>
#include <vtkNew.h>
#include <vtkTextProperty.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_SIZES_H

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// What the text tools' own requester reads from a key to open and set up its face.
struct SharedFreeTypeFaceKey {
  int family = 0;
  std::string file;
  bool bold = false;
  bool italic = false;
  double orientation = 0;

  bool operator==(const SharedFreeTypeFaceKey& other) const {
    return family == other.family && file == other.file && bold == other.bold && italic == other.italic &&
           orientation == other.orientation;
  }
};

struct SharedFreeTypeFace {
  SharedFreeTypeFaceKey key;
  FT_Face face = nullptr;
};

struct SharedFreeTypeFaceState {
  std::mutex mutex;
  vtkFreeTypeTools* tools = nullptr;
  // A cache manager with the text tools' own requester: it opens each font as they would.
  FTC_Manager opener = nullptr;
  // One reference each, for the tools' life: FreeType closes them with its library.
  std::vector<SharedFreeTypeFace> faces;
};

SharedFreeTypeFaceState& sharedFreeTypeFaceState() {
  static SharedFreeTypeFaceState state;
  return state;
}

// FreeType's cache drops the current size of every face it is handed: on a shared face that is
// another key's size. It gets a spare one of its own to drop instead.
FT_Error sharedFreeTypeFaceHandOut(FT_Face shared, FT_Face* face) {
  FT_Size spare = nullptr;
  if (const FT_Error error = FT_New_Size(shared, &spare)) return error;
  FT_Activate_Size(spare);
  FT_Reference_Face(shared);
  *face = shared;
  return FT_Err_Ok;
}

FT_Error sharedFreeTypeFaceRequester(FTC_FaceID id, FT_Library, FT_Pointer data, FT_Face* face) {
  auto& state = *static_cast<SharedFreeTypeFaceState*>(data);
  const std::lock_guard<std::mutex> lock(state.mutex);
  vtkNew<vtkTextProperty> property;
  state.tools->MapIdToTextProperty(reinterpret_cast<std::uintptr_t>(id), property);
  SharedFreeTypeFaceKey key;
  key.family = property->GetFontFamily();
  if (key.family == VTK_FONT_FILE && property->GetFontFile() != nullptr) key.file = property->GetFontFile();
  key.bold = property->GetBold() != 0;
  key.italic = property->GetItalic() != 0;
  key.orientation = property->GetOrientation();
  for (const auto& shared : state.faces) {
    if (shared.key == key) return sharedFreeTypeFaceHandOut(shared.face, face);
  }
  FT_Face opened = nullptr;
  if (const FT_Error error = FTC_Manager_LookupFace(state.opener, id, &opened)) return error;
  // The opener may drop its own reference to make room; the list keeps the face, and the
  // requesting cache takes a reference of its own.
  FT_Reference_Face(opened);
  state.faces.push_back({key, opened});
  return sharedFreeTypeFaceHandOut(opened, face);
}

// The text tools keep their cache in protected members.
struct SharedFreeTypeFacesTools : vtkFreeTypeTools {
  static bool install(vtkFreeTypeTools& tools, SharedFreeTypeFaceState& state) {
    FTC_Manager*& manager = tools.*(&SharedFreeTypeFacesTools::CacheManager);
    FTC_ImageCache*& images = tools.*(&SharedFreeTypeFacesTools::ImageCache);
    FTC_CMapCache*& maps = tools.*(&SharedFreeTypeFacesTools::CMapCache);
    FT_Library* library = tools.GetLibrary();
    if (manager != nullptr || images != nullptr || maps != nullptr || library == nullptr || *library == nullptr)
      return false;
    // The tools' own manager, made as they make it, becomes the opener of every font.
    manager = new FTC_Manager(nullptr);
    const bool opener = (tools.*(&SharedFreeTypeFacesTools::CreateFTCManager))() == 0 && *manager != nullptr;
    state.opener = *manager;
    delete manager;
    manager = nullptr;
    if (!opener) return false;
    state.tools = &tools;
    auto shared = std::make_unique<FTC_Manager>(nullptr);
    if (FTC_Manager_New(*library, tools.*(&SharedFreeTypeFacesTools::MaximumNumberOfFaces),
                        tools.*(&SharedFreeTypeFacesTools::MaximumNumberOfSizes),
                        tools.*(&SharedFreeTypeFacesTools::MaximumNumberOfBytes), sharedFreeTypeFaceRequester, &state,
                        shared.get()) != 0)
      return false;
    // The image and character map caches on it, as the tools make them on theirs.
    auto glyphs = std::make_unique<FTC_ImageCache>(nullptr);
    auto characters = std::make_unique<FTC_CMapCache>(nullptr);
    if (FTC_ImageCache_New(*shared, glyphs.get()) != 0 || FTC_CMapCache_New(*shared, characters.get()) != 0) {
      FTC_Manager_Done(*shared);
      return false;
    }
    manager = shared.release();
    images = glyphs.release();
    maps = characters.release();
    return true;
  }
};

}  // namespace

bool SharedFreeTypeFaces::install() {
  vtkFreeTypeTools* tools = vtkFreeTypeTools::GetInstance();
  if (tools == nullptr || std::strcmp(tools->GetClassName(), "vtkFreeTypeTools") != 0) return false;
  auto& state = sharedFreeTypeFaceState();
  const std::lock_guard<std::mutex> lock(state.mutex);
  if (state.tools != nullptr) return false;
  return SharedFreeTypeFacesTools::install(*tools, state);
}

std::size_t SharedFreeTypeFaces::parsedFonts() {
  auto& state = sharedFreeTypeFaceState();
  const std::lock_guard<std::mutex> lock(state.mutex);
  return state.faces.size();
}

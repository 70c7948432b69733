/*
 * Swaps the FreeType library held by VTK's text tools for one that gets its memory from the
 * counting, zero-filling functions below. The new library is made first and the old one is
 * released only once that has succeeded, so a failure leaves the text tools as they were. The
 * counter is shared by the whole process.
 */
#include "src/VtkExtensions/FreeTypeGlyphCache.h"

#include <vtkFreeTypeTools.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<std::size_t> allocated{0};

void* zeroedAlloc(FT_Memory, long size) {
  allocated.fetch_add(1, std::memory_order_relaxed);
  return std::calloc(1, static_cast<std::size_t>(size));
}

void zeroedFree(FT_Memory, void* block) { std::free(block); }

void* zeroedRealloc(FT_Memory, long oldSize, long newSize, void* block) {
  allocated.fetch_add(1, std::memory_order_relaxed);
  auto* grown = static_cast<char*>(std::realloc(block, static_cast<std::size_t>(newSize)));
  // realloc leaves added bytes undefined, so the tail is cleared: growing from 16 to 24 bytes
  // zeroes bytes 16 to 23.
  if (grown && newSize > oldSize) std::memset(grown + oldSize, 0, static_cast<std::size_t>(newSize - oldSize));
  return grown;
}

// The cache manager is a protected member of the text tools.
struct CacheManagerOf : vtkFreeTypeTools {
  // Naming the member through the derived class grants the protected access; the resulting pointer
  // still applies to a plain vtkFreeTypeTools.
  static bool exists(vtkFreeTypeTools& tools) { return tools.*(&CacheManagerOf::CacheManager) != nullptr; }
};

}  // namespace

bool FreeTypeGlyphCache::prepare() {
  vtkFreeTypeTools* tools = vtkFreeTypeTools::GetInstance();
  if (!tools || CacheManagerOf::exists(*tools)) return false;
  FT_Library* library = tools->GetLibrary();
  if (!library) return false;
  // FT_Done_FreeType releases the memory record through its own free function: it is allocated.
  auto* memory = static_cast<FT_Memory>(std::malloc(sizeof(FT_MemoryRec_)));
  if (!memory) return false;
  memory->user = nullptr;
  memory->alloc = zeroedAlloc;
  memory->free = zeroedFree;
  memory->realloc = zeroedRealloc;
  FT_Library zeroed = nullptr;
  if (FT_New_Library(memory, &zeroed) != 0) {
    std::free(memory);
    return false;
  }
  // What FT_Init_FreeType adds to a new library.
  FT_Add_Default_Modules(zeroed);
  FT_Set_Default_Properties(zeroed);
  if (*library) FT_Done_FreeType(*library);
  *library = zeroed;
  return true;
}

std::size_t FreeTypeGlyphCache::allocations() { return allocated.load(std::memory_order_relaxed); }

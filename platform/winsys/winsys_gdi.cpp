// GDI objects: the stock brush and palette, palette objects selected into
// device contexts, and the local heap.
#include <cstdlib>
#include <cstring>

#include "platform/winsys/ws_state.h"

namespace ws {
namespace {

// The stock default palette: a fixed set of colours of this stand-in.
const PALETTEENTRY stockEntries[] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
    {64, 64, 64, 0},    {224, 224, 224, 0}, {255, 128, 0, 0},   {128, 192, 255, 0},
};

// The stock palette is made on demand under its fixed handle. Its stock flag is what makes
// DeleteObject and SetPaletteEntries refuse it.
void ensureStock() {
  auto& all = state().palettes;
  std::uintptr_t t = reinterpret_cast<std::uintptr_t>(stockPalette());
  if (all.count(t)) return;
  Palette stock;
  stock.entries.assign(std::begin(stockEntries), std::end(stockEntries));
  stock.stock = true;
  all[t] = stock;
}

// The result points into the palette table, so do not use it after that entry is erased.
Palette* findPalette(HPALETTE p) {
  if (!p) return nullptr;
  ensureStock();
  auto& all = state().palettes;
  auto it = all.find(reinterpret_cast<std::uintptr_t>(p));
  return it == all.end() ? nullptr : &it->second;
}

}  // namespace

void resetGdi() {
  State& s = state();
  s.palettes.clear();
  ensureStock();
  // Numbering starts over, so a palette handle kept across a reset can come to name a new palette.
  s.nextPalette = 1;
  s.dcPalette.clear();
  s.realizeOverride = false;
  s.realizeResult = 0;
  // Frees what the program has not; pointers it still holds to these blocks are dead from here on.
  for (void* b : s.localBlocks) std::free(b);
  s.localBlocks.clear();
}

}  // namespace ws

using namespace ws;

HGDIOBJ GetStockObject(int object) {
  WS_LOG("GetStockObject", {num(object)});
  if (object == BLACK_BRUSH) return stockBrush();
  if (object == DEFAULT_PALETTE) {
    ensureStock();
    return stockPalette();
  }
  return nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
  WS_LOG("DeleteObject", {fmtHandle(object)});
  State& s = state();
  // Only handles in the palette table can be deleted. Anything else, and the stock palette, gives
  // FALSE.
  Palette* p = findPalette(static_cast<HPALETTE>(object));
  if (!p || p->stock) return FALSE;
  // A device context that still holds the palette goes back to the stock one,
  // so that it never refers to a deleted object.
  std::uintptr_t t = reinterpret_cast<std::uintptr_t>(object);
  for (auto& [dc, pal] : s.dcPalette) {
    if (pal == t) pal = reinterpret_cast<std::uintptr_t>(stockPalette());
  }
  s.palettes.erase(t);
  return TRUE;
}

HPALETTE CreatePalette(const LOGPALETTE* logPalette) {
  WS_LOG("CreatePalette", {fmtPtr(logPalette)});
  State& s = state();
  // Comes before the argument check, so a call with bad arguments also uses up one injected
  // failure.
  if (takeFail(wstest::Fail::CreatePalette)) return nullptr;
  if (!logPalette || logPalette->palVersion != 0x300 || logPalette->palNumEntries == 0) return nullptr;
  Palette p;
  // palPalEntry is declared with one element but runs on for palNumEntries, and the caller's block
  // must hold them all. They are copied, so the caller may free the block afterwards.
  p.entries.assign(logPalette->palPalEntry, logPalette->palPalEntry + logPalette->palNumEntries);
  HPALETTE h = reinterpret_cast<HPALETTE>(token(kindPalette, s.nextPalette++));
  s.palettes[reinterpret_cast<std::uintptr_t>(h)] = std::move(p);
  return h;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  WS_LOG("GetPaletteEntries", {fmtHandle(palette), num(start), num(count), fmtPtr(entries)});
  Palette* p = findPalette(palette);
  if (!p) return 0;
  UINT n = UINT(p->entries.size());
  // Without a buffer the call is a question about size: it returns the number of entries and
  // ignores start and count.
  if (!entries) return n;
  if (start >= n) return 0;
  // start is below n here, so n - start cannot wrap, whereas start + count could overflow. With
  // 256 entries, start 250 and count 10, k is 6.
  UINT k = count < n - start ? count : n - start;
  std::memcpy(entries, p->entries.data() + start, k * sizeof(PALETTEENTRY));
  return k;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  WS_LOG("SetPaletteEntries", {fmtHandle(palette), num(start), num(count), fmtPtr(entries)});
  Palette* p = findPalette(palette);
  if (!p || p->stock || !entries) return 0;
  UINT n = UINT(p->entries.size());
  if (start >= n) return 0;
  UINT k = count < n - start ? count : n - start;
  // Only the entries change. The palette's mapped copy keeps the old colours until RealizePalette
  // compares the two, which is how it finds the changed ones.
  std::memcpy(p->entries.data() + start, entries, k * sizeof(PALETTEENTRY));
  return k;
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground) {
  WS_LOG("SelectPalette", {fmtHandle(dc), fmtHandle(palette), num(forceBackground)});
  State& s = state();
  if (takeFail(wstest::Fail::SelectPalette)) return nullptr;
  if (!findWindowByDc(dc) || !findPalette(palette)) return nullptr;
  std::uintptr_t& held = s.dcPalette[reinterpret_cast<std::uintptr_t>(dc)];
  // Read before it is overwritten through the reference, so that the caller can select the old
  // palette back later.
  HPALETTE previous = reinterpret_cast<HPALETTE>(held);
  held = reinterpret_cast<std::uintptr_t>(palette);
  return previous;
}

UINT RealizePalette(HDC dc) {
  WS_LOG("RealizePalette", {fmtHandle(dc)});
  State& s = state();
  if (!findWindowByDc(dc)) return GDI_ERROR;
  // A DC with no record gets one holding 0, which findPalette turns into null and so into
  // GDI_ERROR.
  Palette* p = findPalette(reinterpret_cast<HPALETTE>(s.dcPalette[reinterpret_cast<std::uintptr_t>(dc)]));
  if (!p) return GDI_ERROR;
  // Maps what the system palette does not hold yet: all of it the first
  // time, then the entries changed since.
  UINT mapped = 0;
  if (!p->stock) {
    if (!p->realized) {
      mapped = UINT(p->entries.size());
    } else {
      for (std::size_t i = 0; i < p->entries.size(); ++i) {
        // The index is in range for both: mapped was copied whole from entries, and no call
        // resizes entries after creation. For a palette of 256, the first call counts 256, a call
        // after three colours changed counts 3, and the next 0.
        if (std::memcmp(&p->entries[i], &p->mapped[i], sizeof(PALETTEENTRY)) != 0) ++mapped;
      }
    }
    p->realized = true;
    p->mapped = p->entries;
  }
  // The override replaces the result only; the palette has already been marked as realized above.
  if (s.realizeOverride) return s.realizeResult < 0 ? GDI_ERROR : UINT(s.realizeResult);
  return mapped;
}

HLOCAL LocalAlloc(UINT flags, std::size_t bytes) {
  WS_LOG("LocalAlloc", {num(flags), num(static_cast<long long>(bytes))});
  if (takeFail(wstest::Fail::LocalAlloc)) return nullptr;
  // malloc(0) may return null, which the caller would take for a failure, so an empty request gets
  // one byte.
  std::size_t n = bytes ? bytes : 1;
  void* b = (flags & LMEM_ZEROINIT) ? std::calloc(1, n) : std::malloc(n);
  // LocalFree accepts only blocks listed here, and resetGdi frees those left over.
  if (b) state().localBlocks.insert(b);
  return b;
}

HLOCAL LocalFree(HLOCAL block) {
  WS_LOG("LocalFree", {fmtPtr(block)});
  if (!block) return nullptr;
  State& s = state();
  auto it = s.localBlocks.find(block);
  if (it == s.localBlocks.end()) return block;  // not ours: fail as the platform does
  s.localBlocks.erase(it);
  std::free(block);
  return nullptr;
}

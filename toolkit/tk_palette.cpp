// The logical palette: 256 entries, created once a device context exists,
// applied through one queued refresh per burst of changes, released when the
// window is destroyed.
#include <cmath>
#include <cstdint>

#include "platform/glbind/glbind.h"
#include "toolkit/tk_state.h"

const TkColorTriple tkBasicColors[17] = {
    {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f},
    {1.0f, 0.0f, 0.0f},  // red
    {0.0f, 1.0f, 0.0f},  // green
    {1.0f, 1.0f, 0.0f},  // yellow
    {0.0f, 0.0f, 1.0f},  // blue
    {1.0f, 0.0f, 1.0f},  // magenta
    {0.0f, 1.0f, 1.0f},  // cyan
    {1.0f, 1.0f, 1.0f},  // white
};

namespace {

constexpr WORD kPaletteVersion = 0x300;
constexpr WORD kPaletteSize = 256;
// The record's header and room for 257 entries, of which it declares 256.
constexpr std::size_t kRecordBytes = 1032;

// The low eight bits of c * 255 + 0.5 truncated toward zero, unclamped; 0 when
// that value is not finite or does not fit 64 signed bits. c * 255 is exact
// in double for every float; below 2^52 so is the added half. Above it the
// product is a whole number, and truncating the exact sum gives the product
// itself when positive and one more when negative.
BYTE levelOf(float c) {
  const double scaled = static_cast<double>(c) * static_cast<double>(255.0f);
  constexpr double kTwo52 = 4503599627370496.0;
  constexpr double kTwo63 = 9223372036854775808.0;
  if (!std::isfinite(scaled) || scaled >= kTwo63 || scaled < -kTwo63) return 0;
  std::int64_t whole;
  if (std::fabs(scaled) < kTwo52) {
    whole = static_cast<std::int64_t>(scaled + static_cast<double>(0.5f));
  } else {
    whole = static_cast<std::int64_t>(scaled) + (scaled < 0 ? 1 : 0);
  }
  return static_cast<BYTE>(static_cast<std::uint64_t>(whole) & 0xFF);
}

PALETTEENTRY grey(BYTE level) { return PALETTEENTRY{level, level, level, 0}; }

UINT entryCount(HPALETTE p) { return GetPaletteEntries(p, 0, 0, nullptr); }

}  // namespace

void* tkAllocBlock(std::size_t bytes) { return LocalAlloc(LMEM_FIXED, bytes); }
void* tkAllocZeroBlock(std::size_t bytes) { return LocalAlloc(LMEM_ZEROINIT, bytes); }
void tkFreeBlock(void* block) { LocalFree(block); }

HPALETTE tkEnsurePalette(HDC dc) {
  if (dc == nullptr || tkState.palette != nullptr) return tkState.palette;

  LOGPALETTE* record = static_cast<LOGPALETTE*>(tkAllocZeroBlock(kRecordBytes));
  if (record == nullptr) return tkState.palette;
  record->palVersion = kPaletteVersion;
  record->palNumEntries = kPaletteSize;

  // The stock entries first; the rest stay black from the zeroed block.
  HPALETTE stock = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  UINT stockCount = entryCount(stock);
  if (stockCount > kPaletteSize) stockCount = kPaletteSize;
  GetPaletteEntries(stock, 0, stockCount, record->palPalEntry);

  tkState.palette = CreatePalette(record);
  tkFreeBlock(record);
  tkApplyPalette(dc, tkState.palette);
  return tkState.palette;
}

int tkApplyPalette(HDC dc, HPALETTE palette) {
  if (SelectPalette(dc, palette, FALSE) == nullptr) return -1;
  // GDI_ERROR reads as -1.
  int mapped = static_cast<int>(RealizePalette(dc));
  glbPaletteChanged(palette);
  return mapped;
}

void tkQueuePaletteRefresh() {
  MSG msg;
  if (!PeekMessageA(&msg, tkState.window, WM_USER, WM_USER, PM_NOREMOVE)) {
    PostMessageA(tkState.window, WM_USER, 0, 0);
  }
}

void tkSetPaletteEntry(int index, float red, float green, float blue) {
  HPALETTE p = tkEnsurePalette(tkState.deviceContext);
  if (p == nullptr) return;
  PALETTEENTRY entry = {levelOf(red), levelOf(green), levelOf(blue), 0};
  // An index outside the palette sets nothing; the refresh goes out anyway.
  SetPaletteEntries(p, static_cast<UINT>(index), 1, &entry);
  tkQueuePaletteRefresh();
}

void tkLoadPaletteColors(int count, const TkColorTriple* table) {
  // The palette is made even when there is nothing to load.
  if (tkEnsurePalette(tkState.deviceContext) == nullptr) return;
  if (count <= 0 || table == nullptr) return;
  for (int i = 0; i < count; ++i) {
    tkSetPaletteEntry(i, table[i].red, table[i].green, table[i].blue);
  }
}

void tkSetLinearGreys() {
  HPALETTE p = tkEnsurePalette(tkState.deviceContext);
  if (p == nullptr) return;
  UINT n = entryCount(p);
  PALETTEENTRY* block = static_cast<PALETTEENTRY*>(tkAllocBlock(4 * static_cast<std::size_t>(n)));
  if (block == nullptr) return;
  if (n == 1) {
    block[0] = grey(0);
  } else {
    for (UINT i = 0; i < n; ++i) {
      double level = static_cast<double>(i) / static_cast<double>(n - 1) * 255.0 + 0.5;
      block[i] = grey(static_cast<BYTE>(static_cast<int>(static_cast<float>(level))));
    }
  }
  SetPaletteEntries(p, 0, n, block);
  tkFreeBlock(block);
  tkQueuePaletteRefresh();
}

void tkSetBlockRamp(int a, int b) {
  HPALETTE p = tkEnsurePalette(tkState.deviceContext);
  if (p == nullptr) return;
  UINT n = entryCount(p);
  PALETTEENTRY* block = static_cast<PALETTEENTRY*>(tkAllocBlock(4 * static_cast<std::size_t>(n)));
  if (block == nullptr) return;
  // Entries the ramp does not reach keep their value, so the block starts as
  // the palette's current entries.
  GetPaletteEntries(p, 0, n, block);

  // Exponents that do not give a 32-bit count (negative ones included, which
  // read as huge unsigned values) write nothing.
  const unsigned shiftA = static_cast<unsigned>(a);
  const unsigned shiftB = static_cast<unsigned>(b);
  if (shiftA < 32 && shiftB < 32) {
    const std::uint64_t perBlock = std::uint64_t{1} << shiftA;
    const std::uint64_t blocks = std::uint64_t{1} << shiftB;
    // 64-bit products cannot wrap (each factor is below 2^32), and nothing
    // past entry n - 1 is written.
    for (std::uint64_t i = 0; i < blocks && i * perBlock < n; ++i) {
      for (std::uint64_t j = 0; j < perBlock && i * perBlock + j < n; ++j) {
        std::uint64_t level = i * perBlock + j * blocks;
        block[i * perBlock + j] = grey(static_cast<BYTE>(level < 255 ? level : 255));
      }
    }
  }
  SetPaletteEntries(p, 0, n, block);
  tkFreeBlock(block);
  tkQueuePaletteRefresh();
}

int tkCountPaletteEntries() {
  tkEnsurePalette(tkState.deviceContext);
  if (tkState.palette == nullptr) return 0;
  return static_cast<int>(entryCount(tkState.palette));
}

void tkReleasePalette() {
  if (tkState.palette == nullptr) return;
  // The device context lets go of our palette before it is deleted.
  HPALETTE stock = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  if (stock) SelectPalette(tkState.deviceContext, stock, FALSE);
  DeleteObject(tkState.palette);
}

// Palette objects, their selection into device contexts, and the local heap.
#include <cstring>

#include "tests/platform/winsys_fixture.h"

namespace {

// A LOGPALETTE with n entries, entry i = (i, 2i, 3i).
std::vector<BYTE> logPalette(WORD n, WORD version = 0x300) {
  // LOGPALETTE already holds one entry, so the block has room for one more than n. With n = 0
  // there is still space for an entry.
  std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * (n ? n : 1));
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = version;
  lp->palNumEntries = n;
  // The casts wrap at 256: entry 7 is (7, 14, 21), while entry 200 is (200, 144, 88).
  for (WORD i = 0; i < n; ++i) lp->palPalEntry[i] = {BYTE(i), BYTE(2 * i), BYTE(3 * i), 0};
  return block;
}

// The block is freed when this returns. Entries read from the palette afterwards must therefore
// come from a copy of its own.
HPALETTE create(WORD n, WORD version = 0x300) {
  auto block = logPalette(n, version);
  return CreatePalette(reinterpret_cast<LOGPALETTE*>(block.data()));
}

}  // namespace

TEST_F(WinsysTest, StockPaletteAnswersItsCountAndEntries) {
  HPALETTE stock = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(GetStockObject(DEFAULT_PALETTE), stock) << "one stock palette";
  // Asking for no entries with a null buffer returns how many the palette has.
  UINT k = GetPaletteEntries(stock, 0, 0, nullptr);
  EXPECT_EQ(k, 20u);
  // Five places more than needed, so a count above k would show up in the next answer.
  std::vector<PALETTEENTRY> e(k + 5);
  EXPECT_EQ(GetPaletteEntries(stock, 0, k + 5, e.data()), k) << "no more than it has";
  // The bytes are added as ints and cannot be negative, so a sum of 0 means all three are 0.
  EXPECT_EQ(e[0].peRed + e[0].peGreen + e[0].peBlue, 0) << "black first";
  EXPECT_EQ(wstest::paletteEntries(stock).size(), k);
  PALETTEENTRY white{255, 255, 255, 0};
  EXPECT_EQ(SetPaletteEntries(stock, 0, 1, &white), 0u) << "stock entries are fixed";
  EXPECT_FALSE(DeleteObject(stock)) << "stock objects stay";
  EXPECT_TRUE(wstest::paletteExists(stock));
}

TEST_F(WinsysTest, CreatePaletteCopiesTheRecord) {
  HPALETTE p = create(256);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GetPaletteEntries(p, 0, 0, nullptr), 256u);
  auto e = wstest::paletteEntries(p);
  ASSERT_EQ(e.size(), 256u);
  // Entry 7 was built with green = 2 * 7.
  EXPECT_EQ(e[7].peGreen, 14);
  struct Case {
    const char* name;
    WORD n, version;
  } bad[] = {{"version", 256, 0x200}, {"no entries", 0, 0x300}};
  for (const Case& c : bad) EXPECT_EQ(create(c.n, c.version), nullptr) << "case " << c.name;
  EXPECT_EQ(CreatePalette(nullptr), nullptr);
}

TEST_F(WinsysTest, SetPaletteEntriesSetsNothingOutsideThePalette) {
  HPALETTE p = create(256);
  PALETTEENTRY two[2] = {{9, 9, 9, 0}, {8, 8, 8, 0}};
  struct Case {
    const char* name;
    UINT start, count, set;
  } cases[] = {{"inside", 5, 1, 1}, {"last and beyond", 255, 2, 1},
               {"at the end", 256, 1, 0}, {"far out", 0xFFFFFFFFu, 1, 0}};
  // The cases share one palette and each builds on what the last one left, hence a fresh snapshot
  // before every call.
  for (const Case& c : cases) {
    auto before = wstest::paletteEntries(p);
    EXPECT_EQ(SetPaletteEntries(p, c.start, c.count, two), c.set) << "case " << c.name;
    auto after = wstest::paletteEntries(p);
    for (UINT i = 0; i < 256; ++i) {
      // Testing i >= start first keeps the unsigned subtraction from wrapping. With start
      // 0xFFFFFFFF no i below 256 passes, so every entry must be unchanged; with start 255 only
      // entry 255 is a target.
      bool target = i >= c.start && i - c.start < c.set;
      // Compares all four bytes of an entry, the flags included.
      if (!target) EXPECT_EQ(std::memcmp(&before[i], &after[i], 4), 0) << "case " << c.name << " entry " << i;
      else EXPECT_EQ(after[i].peRed, two[i - c.start].peRed) << "case " << c.name << " entry " << i;
    }
  }
  std::vector<PALETTEENTRY> out(3);
  // Only entries 254 and 255 exist from there on, so two of the three asked for are copied.
  EXPECT_EQ(GetPaletteEntries(p, 254, 3, out.data()), 2u);
  EXPECT_EQ(GetPaletteEntries(p, 256, 1, out.data()), 0u);
}

// The steps depend on each other: every count from RealizePalette is relative to the call before
// it.
TEST_F(WinsysTest, SelectRealizeAndDelete) {
  HWND h = open();
  HDC dc = GetDC(h);
  HPALETTE stock = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  HPALETTE p = create(256);
  EXPECT_EQ(wstest::selectedPalette(dc), stock) << "a new device context holds the stock palette";
  EXPECT_EQ(SelectPalette(nullptr, p, FALSE), nullptr) << "null device context";
  EXPECT_EQ(SelectPalette(dc, nullptr, FALSE), nullptr) << "null palette";
  EXPECT_EQ(wstest::selectedPalette(dc), stock) << "unchanged by the null cases";
  EXPECT_EQ(RealizePalette(dc), 0u) << "the stock colours are always mapped";
  EXPECT_EQ(SelectPalette(dc, p, FALSE), stock) << "returns the palette it replaced";
  EXPECT_EQ(wstest::selectedPalette(dc), p);
  // Newly mapped entries: all the first time, none again, then those changed.
  EXPECT_EQ(RealizePalette(dc), 256u);
  EXPECT_EQ(RealizePalette(dc), 0u);
  PALETTEENTRY changed[2] = {{9, 9, 9, 0}, {8, 8, 8, 0}};
  SetPaletteEntries(p, 10, 2, changed);
  SetPaletteEntries(p, 40, 1, changed);
  // Entries 10, 11 and 40 differ from what was last realized, which makes three.
  EXPECT_EQ(RealizePalette(dc), 3u);
  // Entry 40 already holds (9, 9, 9), so the count follows changed values and not calls to
  // SetPaletteEntries.
  SetPaletteEntries(p, 40, 1, changed);
  EXPECT_EQ(RealizePalette(dc), 0u) << "set to what it was";
  struct Case {
    long set;
    UINT realized;
  } results[] = {{0, 0}, {1, 1}, {-1, GDI_ERROR}};
  for (const Case& c : results) {
    // Replaces the computed answer with a set one; -1 comes back as GDI_ERROR.
    wstest::setRealizeResult(c.set);
    EXPECT_EQ(RealizePalette(dc), c.realized) << "case " << c.set;
  }
  EXPECT_EQ(RealizePalette(nullptr), GDI_ERROR);

  // The palette is still selected when it is deleted. The deletion succeeds and the device context
  // falls back to the stock palette.
  EXPECT_TRUE(DeleteObject(p));
  EXPECT_FALSE(wstest::paletteExists(p));
  EXPECT_EQ(wstest::selectedPalette(dc), stock) << "never left holding a deleted palette";
  EXPECT_FALSE(DeleteObject(p)) << "a second time";
  EXPECT_EQ(GetPaletteEntries(p, 0, 0, nullptr), 0u);
  // The handle of a deleted palette is refused just as null is.
  EXPECT_EQ(SelectPalette(dc, p, FALSE), nullptr);
  wstest::reset();
  EXPECT_EQ(RealizePalette(dc), GDI_ERROR) << "the window is forgotten";
}

TEST_F(WinsysTest, LocalAllocZeroFillsOnRequestAndFreesOnce) {
  auto* z = static_cast<unsigned char*>(LocalAlloc(LMEM_ZEROINIT, 1032));
  ASSERT_NE(z, nullptr);
  // ASSERT stops at the first byte that is not zero instead of reporting up to 1032 of them.
  for (int i = 0; i < 1032; ++i) ASSERT_EQ(z[i], 0) << "byte " << i;
  HLOCAL f = LocalAlloc(LMEM_FIXED, 1024);
  ASSERT_NE(f, nullptr);
  // Writes the whole block through the handle, which for fixed memory is also its address.
  std::memset(f, 0xAB, 1024);
  EXPECT_EQ(wstest::liveLocalBlocks(), 2);
  // LocalFree answers null on success and hands the argument back on failure.
  EXPECT_EQ(LocalFree(z), nullptr);
  EXPECT_EQ(LocalFree(f), nullptr);
  EXPECT_EQ(wstest::liveLocalBlocks(), 0);
  int local = 0;
  EXPECT_EQ(LocalFree(&local), &local) << "not a block of the local heap";
  EXPECT_EQ(LocalFree(nullptr), nullptr);
}

// The x11 backend's keyboard: keysyms to virtual keys, built once at
// connection time, and key events turned into the shared layer's key input.
#include <X11/keysym.h>

#include <unordered_map>

#include "platform/winsys/x11_backend.h"

namespace x11 {
namespace {

std::unordered_map<KeySym, UINT> keyTable;
// The virtual key each keycode went down as; 0 while the key is up.
UINT keyDownAs[256];

UINT lookupKey(KeySym sym) {
  auto it = keyTable.find(sym);
  return it == keyTable.end() ? 0 : it->second;
}

// The key is named by its unshifted symbol, so Shift+z is still 'Z' and
// Shift+1 still '1'; keypad keys follow Num Lock (the symbol with the state).
UINT virtualKeyFor(XKeyEvent* k, KeySym withState) {
  KeySym base = XLookupKeysym(k, 0);
  if (IsKeypadKey(base) && withState != NoSymbol) base = withState;
  UINT vk = lookupKey(base);
  return vk ? vk : lookupKey(withState);
}

}  // namespace

void buildKeyTable() {
  if (!keyTable.empty()) return;
  struct Named {
    KeySym sym;
    UINT vk;
  };
  static const Named named[] = {
      {XK_Return, VK_RETURN},       {XK_KP_Enter, VK_RETURN},    {XK_Escape, VK_ESCAPE},
      {XK_space, VK_SPACE},         {XK_KP_Space, VK_SPACE},     {XK_Left, VK_LEFT},
      {XK_Up, VK_UP},               {XK_Right, VK_RIGHT},        {XK_Down, VK_DOWN},
      {XK_KP_Left, VK_LEFT},        {XK_KP_Up, VK_UP},           {XK_KP_Right, VK_RIGHT},
      {XK_KP_Down, VK_DOWN},        {XK_Tab, VK_TAB},            {XK_ISO_Left_Tab, VK_TAB},
      {XK_KP_Tab, VK_TAB},          {XK_BackSpace, VK_BACK},     {XK_Delete, VK_DELETE},
      {XK_KP_Delete, VK_DELETE},    {XK_Insert, VK_INSERT},      {XK_KP_Insert, VK_INSERT},
      {XK_Home, VK_HOME},           {XK_KP_Home, VK_HOME},       {XK_End, VK_END},
      {XK_KP_End, VK_END},          {XK_Prior, VK_PRIOR},        {XK_KP_Prior, VK_PRIOR},
      {XK_Next, VK_NEXT},           {XK_KP_Next, VK_NEXT},       {XK_Shift_L, VK_SHIFT},
      {XK_Shift_R, VK_SHIFT},       {XK_Control_L, VK_CONTROL},  {XK_Control_R, VK_CONTROL},
      {XK_Caps_Lock, VK_CAPITAL},   {XK_Alt_L, VK_MENU},         {XK_Alt_R, VK_MENU},
      {XK_Pause, VK_PAUSE},         {XK_Num_Lock, VK_NUMLOCK},   {XK_Scroll_Lock, VK_SCROLL},
      {XK_KP_Multiply, VK_MULTIPLY}, {XK_KP_Add, VK_ADD},        {XK_KP_Subtract, VK_SUBTRACT},
      {XK_KP_Decimal, VK_DECIMAL},  {XK_KP_Divide, VK_DIVIDE},
      // Punctuation of a US keyboard, by the key's unshifted and shifted symbol.
      {XK_semicolon, VK_OEM_1},     {XK_colon, VK_OEM_1},        {XK_equal, VK_OEM_PLUS},
      {XK_plus, VK_OEM_PLUS},       {XK_comma, VK_OEM_COMMA},    {XK_less, VK_OEM_COMMA},
      {XK_minus, VK_OEM_MINUS},     {XK_underscore, VK_OEM_MINUS}, {XK_period, VK_OEM_PERIOD},
      {XK_greater, VK_OEM_PERIOD},  {XK_slash, VK_OEM_2},        {XK_question, VK_OEM_2},
      {XK_grave, VK_OEM_3},         {XK_asciitilde, VK_OEM_3},   {XK_bracketleft, VK_OEM_4},
      {XK_braceleft, VK_OEM_4},     {XK_backslash, VK_OEM_5},    {XK_bar, VK_OEM_5},
      {XK_bracketright, VK_OEM_6},  {XK_braceright, VK_OEM_6},   {XK_apostrophe, VK_OEM_7},
      {XK_quotedbl, VK_OEM_7},
  };
  for (const Named& n : named) keyTable[n.sym] = n.vk;
  for (int i = 0; i < 26; ++i) {
    keyTable[XK_a + i] = 'A' + i;
    keyTable[XK_A + i] = 'A' + i;
  }
  for (int i = 0; i < 10; ++i) {
    keyTable[XK_0 + i] = '0' + i;
    keyTable[XK_KP_0 + i] = VK_NUMPAD0 + i;
  }
  for (int i = 0; i < 12; ++i) keyTable[XK_F1 + i] = VK_F1 + i;
}

// The keys still down when the focus leaves would never see their release;
// report it, so that the key state does not keep Shift held.
void releaseHeldKeys(WsWindow* w) {
  for (UINT& vk : keyDownAs) {
    if (!vk) continue;
    UINT released = vk;
    vk = 0;
    ws_inputKey(w, released, false, false, 0);
  }
}

void onKey(X11Window* n, XKeyEvent* k, bool down) {
  unsigned code = k->keycode & 0xFF;
  if (!down) {
    // Without detectable autorepeat, a repeat is a release and a press with
    // the same time; drop the release so the press counts as a repeat.
    if (!detectableRepeat && XEventsQueued(display, QueuedAfterReading) > 0) {
      XEvent next;
      XPeekEvent(display, &next);
      if (next.type == KeyPress && next.xkey.window == k->window &&
          next.xkey.keycode == k->keycode && next.xkey.time == k->time)
        return;
    }
    UINT vk = keyDownAs[code];
    keyDownAs[code] = 0;
    if (!vk) vk = virtualKeyFor(k, NoSymbol);
    if (vk) ws_inputKey(n->owner, vk, false, false, 0);
    return;
  }
  char text[8];
  KeySym sym = NoSymbol;
  int length = XLookupString(k, text, sizeof text, &sym, nullptr);
  UINT vk = virtualKeyFor(k, sym);
  if (!vk) return;
  bool repeat = keyDownAs[code] != 0;
  keyDownAs[code] = vk;
  unsigned chr = length == 1 ? static_cast<unsigned char>(text[0]) : 0;
  if (vk == VK_DELETE) chr = 0;  // Delete types nothing
  ws_inputKey(n->owner, vk, true, repeat, chr);
}

unsigned charForKey(UINT, bool, bool) {
  return 0;  // every x11 key brings its character along
}

}  // namespace x11

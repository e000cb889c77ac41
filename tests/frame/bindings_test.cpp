// The frame's binding tables and dispatchers, driven directly without a window.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/app.h"

namespace {

// What a handler saw: which handler, and the event it was given.
struct Call {
  int id;
  // 0 from a key handler, which is given no event; otherwise the kind of the event: 16 press, 32
  // release, 64 move.
  int kind;
  int x;
  int y;
  // The single bit the dispatcher was testing when it called (1, 2 or 4), not the whole set of
  // held buttons.
  int button;
  bool operator==(const Call&) const = default;
};

// Global because the handlers are plain function pointers and cannot carry a log of their own.
std::vector<Call> calls;

// Each Id makes a separate function with its own address, so the tests can tell handlers apart
// both by the logged id and by comparing pointers.
template <int Id>
void keyHandler() {
  calls.push_back({Id, 0, 0, 0, 0});
}

template <int Id>
void pointerHandler(AppPointerEvent* e) {
  calls.push_back({Id, e->kind, e->x, e->y, e->button});
}

// The index equals the handler's Id, which lets the case tables below name handlers by number.
const AppKeyHandler keyHandlers[] = {keyHandler<0>, keyHandler<1>, keyHandler<2>};
const AppPointerHandler pointerHandlers[] = {pointerHandler<0>, pointerHandler<1>,
                                             pointerHandler<2>};

// Turns a log into text so that a failed comparison is readable: a move at 3,4 tested with bit 1
// and logged by handler 0 gives {0 k64 3,4 b1}.
std::string show(const std::vector<Call>& v) {
  std::string s;
  for (const Call& c : v)
    s += "{" + std::to_string(c.id) + " k" + std::to_string(c.kind) + " " + std::to_string(c.x) +
         "," + std::to_string(c.y) + " b" + std::to_string(c.button) + "}";
  return s;
}

int dispatch(int kind, int x, int y, int bits) {
  switch (kind) {
    case appEventButtonDown: return appDispatchButtonDown(x, y, bits);
    case appEventButtonUp: return appDispatchButtonUp(x, y, bits);
    default: return appDispatchPointerMove(x, y, bits);
  }
}

class Bindings : public ::testing::Test {
 protected:
  void SetUp() override {
    // The binding tables are global and outlive each test. Resetting the counts is enough to empty
    // them; old entries stay in memory beyond the count. Tests that loop over cases call SetUp
    // again themselves, since GoogleTest runs it only once per test.
    appKeyCount = appButtonDownCount = appButtonUpCount = appPointerMoveCount = 0;
    calls.clear();
  }
};

TEST_F(Bindings, NothingBoundCallsNothing) {
  EXPECT_EQ(appDispatchKey(tkKeyEscape, 0), 0);
  EXPECT_EQ(appDispatchKey('a', tkModShift | tkModControl), 0);
  // None held, each button alone, and all three together.
  for (int bits : {0, 1, 2, 4, 7}) {
    EXPECT_EQ(appDispatchButtonDown(1, 2, bits), 0) << "bits " << bits;
    EXPECT_EQ(appDispatchButtonUp(1, 2, bits), 0) << "bits " << bits;
    EXPECT_EQ(appDispatchPointerMove(1, 2, bits), 0) << "bits " << bits;
  }
  EXPECT_TRUE(calls.empty());
}

TEST_F(Bindings, KeyDispatchCallsEveryMatchInBindingOrder) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> bindings;  // key, handler id
    int key;
    int modifiers;
    std::vector<int> expected;
  };
  // In "all matches in order" the key a is bound to handlers 2, 0 and 2 with other keys in
  // between, so exactly 2, 0, 2 must run. Modifiers take no part in matching; upper case fails to
  // match only because 'Z' is a different key code.
  const Case cases[] = {
      {"one match", {{'z', 0}}, 'z', 0, {0}},
      {"no match", {{'z', 0}}, 'x', 0, {}},
      {"upper case is another key", {{'z', 0}}, 'Z', tkModShift, {}},
      {"shift ignored", {{tkKeyArrowLeft, 0}}, tkKeyArrowLeft, tkModShift, {0}},
      {"control ignored", {{tkKeyArrowLeft, 0}}, tkKeyArrowLeft, tkModControl, {0}},
      {"both ignored", {{'5', 1}}, '5', tkModShift | tkModControl, {1}},
      {"all matches in order",
       {{'a', 2}, {'b', 0}, {'a', 0}, {'a', 2}, {'c', 1}},
       'a', 0, {2, 0, 2}},
      {"same handler twice", {{tkKeyEscape, 1}, {tkKeyEscape, 1}}, tkKeyEscape, 0, {1, 1}},
  };
  for (const Case& c : cases) {
    SetUp();
    for (auto [key, id] : c.bindings) appBindKey(key, keyHandlers[id]);
    // Every bind adds an entry, even an exact repeat: "same handler twice" must count 2.
    EXPECT_EQ(appKeyCount, static_cast<int>(c.bindings.size())) << "case " << c.name;
    int result = appDispatchKey(c.key, c.modifiers);
    // The result is a flag, not a count: three matches still return 1.
    EXPECT_EQ(result, c.expected.empty() ? 0 : 1) << "case " << c.name;
    std::vector<int> ids;
    for (const Call& call : calls) ids.push_back(call.id);
    EXPECT_EQ(ids, c.expected) << "case " << c.name;
  }
}

TEST_F(Bindings, KeyEntriesAreStoredInOrder) {
  appBindKey(tkKeyArrowUp, keyHandlers[1]);
  appBindKey('q', keyHandlers[0]);
  ASSERT_EQ(appKeyCount, 2);
  EXPECT_EQ(appKeyBindings[0].key, tkKeyArrowUp);
  EXPECT_EQ(appKeyBindings[0].handler, keyHandlers[1]);
  EXPECT_EQ(appKeyBindings[1].key, 'q');
  EXPECT_EQ(appKeyBindings[1].handler, keyHandlers[0]);
}

// All cases fit one rule: for each entry in table order, the bits 1, 2 and 4 are tested in turn,
// and the handler is called with the tested bit t whenever (bits & t) equals the entry's button. A
// button of 0 therefore matches each bit that is clear, and a button such as 3, 8 or -1 can never
// match, because bits & t is either 0 or t.
TEST_F(Bindings, ButtonDispatchFollowsTheMatchingRule) {
  struct Case {
    const char* name;
    int kind;
    std::vector<std::pair<int, int>> bindings;  // button, handler id
    int bits;
    std::vector<std::pair<int, int>> expected;  // handler id, button passed
  };
  // Traced for "table order first, then test order" with bits 5: button 4 matches at t = 4, button
  // 0 at t = 2, whose bit is clear, and button 1 at t = 1. The calls are {0, 4}, {1, 2}, {2, 1},
  // so the order of the entries outranks the order of the bits.
  const Case cases[] = {
      {"left press", appEventButtonDown, {{tkButtonLeft, 0}}, 1, {{0, 1}}},
      {"right press on left binding", appEventButtonDown, {{tkButtonLeft, 0}}, 2, {}},
      {"middle release", appEventButtonUp, {{tkButtonMiddle, 1}}, 4, {{1, 4}}},
      {"zero: press calls for each clear bit", appEventButtonDown, {{0, 0}}, 1, {{0, 2}, {0, 4}}},
      {"zero: move with none held", appEventPointerMove, {{0, 2}}, 0, {{2, 1}, {2, 2}, {2, 4}}},
      {"zero: move with left and middle", appEventPointerMove, {{0, 2}}, 5, {{2, 2}}},
      {"zero: move with all held", appEventPointerMove, {{0, 2}}, 7, {}},
      {"1, 2, 4 with left and middle held",
       appEventPointerMove,
       {{1, 0}, {2, 1}, {4, 2}},
       5,
       {{0, 1}, {2, 4}}},
      {"table order first, then test order",
       appEventPointerMove,
       {{4, 0}, {0, 1}, {1, 2}},
       5,
       {{0, 4}, {1, 2}, {2, 1}}},
      {"button 3 never, bits 3", appEventButtonDown, {{3, 0}}, 3, {}},
      {"button 3 never, bits 7", appEventPointerMove, {{3, 0}}, 7, {}},
      {"button 3 never, bits 0", appEventPointerMove, {{3, 0}}, 0, {}},
      {"button 8 never", appEventPointerMove, {{8, 0}}, 15, {}},
      {"negative button never", appEventButtonUp, {{-1, 0}}, 1, {}},
      {"other tables not walked", appEventButtonUp, {}, 1, {}},
  };
  for (const Case& c : cases) {
    SetUp();
    for (auto [button, id] : c.bindings) appBindButton(button, c.kind, pointerHandlers[id]);
    int result = dispatch(c.kind, 10, 20, c.bits);
    std::vector<Call> expected;
    for (auto [id, button] : c.expected) expected.push_back({id, c.kind, 10, 20, button});
    EXPECT_EQ(result, c.expected.empty() ? 0 : 1) << "case " << c.name;
    EXPECT_EQ(show(calls), show(expected)) << "case " << c.name;
  }
}

TEST_F(Bindings, EachKindHasItsOwnTable) {
  appBindButton(tkButtonLeft, appEventButtonDown, pointerHandlers[0]);
  appBindButton(tkButtonLeft, appEventButtonUp, pointerHandlers[1]);
  appBindButton(tkButtonLeft, appEventPointerMove, pointerHandlers[2]);
  EXPECT_EQ(appButtonDownCount, 1);
  EXPECT_EQ(appButtonUpCount, 1);
  EXPECT_EQ(appPointerMoveCount, 1);
  // Coordinates must arrive unchanged. -3 and 65533 share their low 16 bits, so narrowing to 16
  // bits anywhere on the way would alter one of them.
  EXPECT_EQ(appDispatchButtonDown(-3, 65533, 1), 1);
  EXPECT_EQ(appDispatchButtonUp(7, 8, 1), 1);
  EXPECT_EQ(appDispatchPointerMove(9, 0, 1), 1);
  // The kinds are written as numbers here, which pins the values of the constants as well.
  std::vector<Call> expected = {{0, 16, -3, 65533, 1}, {1, 32, 7, 8, 1}, {2, 64, 9, 0, 1}};
  EXPECT_EQ(show(calls), show(expected));
}

TEST_F(Bindings, UnknownKindChangesNothing) {
  appBindButton(1, appEventButtonDown, pointerHandlers[0]);
  // 48 is 16 + 32 and 112 is 16 + 32 + 64: a combination of known kinds must bind in no table, so
  // the kind is compared as a whole and not bit by bit.
  for (int kind : {0, 8, 48, 112, -16}) {
    appBindButton(tkButtonLeft, kind, pointerHandlers[1]);
    EXPECT_EQ(appButtonDownCount, 1) << "kind " << kind;
    EXPECT_EQ(appButtonUpCount, 0) << "kind " << kind;
    EXPECT_EQ(appPointerMoveCount, 0) << "kind " << kind;
    EXPECT_EQ(appKeyCount, 0) << "kind " << kind;
  }
  EXPECT_EQ(appButtonDownBindings[0].handler, pointerHandlers[0]);
}

TEST_F(Bindings, UnbindSearchesThePointerMoveTableOnly) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> down;  // button, handler id
    std::vector<std::pair<int, int>> move;
    int kind;
    int handler;
    std::vector<std::pair<int, int>> moveAfter;
  };
  // In "only the first of two", removing handler 0 from {1,0} {2,1} {4,0} {0,2} drops the first
  // entry and moves the others up by one with their order kept, leaving {2,1} {4,0} {0,2}. The
  // second binding of handler 0 stays.
  const Case cases[] = {
      {"bound only in button-down", {{1, 0}}, {{1, 1}}, appEventButtonDown, 0, {{1, 1}}},
      {"kind 16 removes the move binding", {{1, 0}}, {{2, 0}, {4, 1}}, appEventButtonDown, 0,
       {{4, 1}}},
      {"kind 32 removes the move binding", {}, {{2, 1}, {1, 0}}, appEventButtonUp, 0, {{2, 1}}},
      {"only the first of two", {}, {{1, 0}, {2, 1}, {4, 0}, {0, 2}}, appEventPointerMove, 0,
       {{2, 1}, {4, 0}, {0, 2}}},
      {"last entry", {}, {{1, 0}, {2, 1}}, 0, 1, {{1, 0}}},
      {"not bound", {}, {{1, 0}, {2, 1}}, appEventPointerMove, 2, {{1, 0}, {2, 1}}},
      {"empty table", {}, {}, appEventPointerMove, 0, {}},
  };
  for (const Case& c : cases) {
    SetUp();
    for (auto [b, id] : c.down) appBindButton(b, appEventButtonDown, pointerHandlers[id]);
    for (auto [b, id] : c.move) appBindButton(b, appEventPointerMove, pointerHandlers[id]);
    // No binding uses button 99, so a removal can only have gone by the handler. The kind varies
    // between cases and must make no difference either.
    appUnbindButton(99, c.kind, pointerHandlers[c.handler]);
    EXPECT_EQ(appButtonDownCount, static_cast<int>(c.down.size())) << "case " << c.name;
    // An assertion rather than an expectation, because the loop below indexes moveAfter up to this
    // count.
    ASSERT_EQ(appPointerMoveCount, static_cast<int>(c.moveAfter.size())) << "case " << c.name;
    for (int i = 0; i < appPointerMoveCount; ++i) {
      EXPECT_EQ(appPointerMoveBindings[i].button, c.moveAfter[i].first) << "case " << c.name;
      EXPECT_EQ(appPointerMoveBindings[i].handler, pointerHandlers[c.moveAfter[i].second])
          << "case " << c.name << " entry " << i;
    }
  }
}

// A key handler that binds another handler to its own key.
void bindAnotherToA() {
  // 10 lies outside the ids 0 to 2 of the template handlers, so the log shows which function ran.
  calls.push_back({10, 0, 0, 0, 0});
  appBindKey('a', keyHandlers[1]);
}

TEST_F(Bindings, KeyBoundDuringDispatchIsCalledInIt) {
  appBindKey('a', bindAnotherToA);
  appBindKey('b', keyHandlers[0]);
  // The walk must read the count afresh at each step: the entry added while index 0 is handled
  // lands at index 2 and is still reached, after b at index 1 has failed to match.
  EXPECT_EQ(appDispatchKey('a', 0), 1);
  std::vector<int> ids;
  for (const Call& c : calls) ids.push_back(c.id);
  EXPECT_EQ(ids, (std::vector<int>{10, 1}));
  EXPECT_EQ(appKeyCount, 3);
}

// Removes itself from the pointer-move table.
void unbindSelf(AppPointerEvent* e) {
  calls.push_back({10, e->kind, e->x, e->y, e->button});
  // The button and kind given here are arbitrary, as unbinding looks at the handler alone.
  appUnbindButton(0, 0, unbindSelf);
}

TEST_F(Bindings, UnbindDuringDispatchGoesOnAtTheNextIndex) {
  appBindButton(1, appEventPointerMove, pointerHandlers[0]);
  appBindButton(1, appEventPointerMove, unbindSelf);
  appBindButton(4, appEventPointerMove, pointerHandlers[1]);
  appBindButton(1, appEventPointerMove, pointerHandlers[2]);
  // Bits 5 means left and middle held, so the entries for button 1 match at bit 1 and the entry
  // for button 4 at bit 4.
  EXPECT_EQ(appDispatchPointerMove(3, 4, 5), 1);
  // After the removal entry 1 holds handler 1 (button 4), which the walk
  // still tests with bits 2 and 4; handler 2 then moves to index 2.
  std::vector<Call> expected = {
      {0, 64, 3, 4, 1}, {10, 64, 3, 4, 1}, {1, 64, 3, 4, 4}, {2, 64, 3, 4, 1}};
  EXPECT_EQ(show(calls), show(expected));
  EXPECT_EQ(appPointerMoveCount, 3);
}

// Kept on purpose: re-reading the place the entry has left would call it
// again for bits 2 and 4 from an entry no longer in use.
TEST_F(Bindings, RemovedLastEntryIsNotCalledAgain) {
  appBindButton(0, appEventPointerMove, unbindSelf);
  EXPECT_EQ(appDispatchPointerMove(0, 0, 0), 1);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(appPointerMoveCount, 0);
}

// -1 is never expected, so reading 0 afterwards proves the handler ran and stored it.
int spareSeen = -1;
void recordSpare(AppPointerEvent* e) { spareSeen = e->spare; }

// The dispatchers never write the spare field; the record starts zeroed, so
// a handler never reads an indeterminate value there.
TEST_F(Bindings, SpareFieldReadsZero) {
  for (int kind : {appEventButtonDown, appEventButtonUp, appEventPointerMove}) {
    appBindButton(tkButtonRight, kind, recordSpare);
    // Reset for each kind; otherwise the 0 left by the previous kind would pass for this one.
    spareSeen = -1;
    EXPECT_EQ(dispatch(kind, 5, 6, tkButtonRight), 1) << "kind " << kind;
    EXPECT_EQ(spareSeen, 0) << "kind " << kind;
  }
}

// Binds another pointer-move binding while the walk runs.
void bindAnotherMove(AppPointerEvent* e) {
  calls.push_back({10, e->kind, e->x, e->y, e->button});
  // The count test limits this to one extra binding, however often the handler is called.
  if (appPointerMoveCount == 1) appBindButton(2, appEventPointerMove, pointerHandlers[0]);
}

TEST_F(Bindings, ButtonBoundDuringDispatchIsCalledInIt) {
  appBindButton(1, appEventPointerMove, bindAnotherMove);
  // Bits 3 covers both: bit 1 matches the first entry, whose handler adds the binding for button
  // 2, and bit 2 then matches that new entry in the same walk.
  EXPECT_EQ(appDispatchPointerMove(0, 0, 3), 1);
  std::vector<Call> expected = {{10, 64, 0, 0, 1}, {0, 64, 0, 0, 2}};
  EXPECT_EQ(show(calls), show(expected));
}

TEST_F(Bindings, FullTablesDropFurtherBindings) {
  // A marker in the button-down table, checked again at the end once all the tables have been
  // filled.
  appBindButton(1, appEventButtonDown, pointerHandlers[0]);
  // Key i goes into entry i, so the last entry must still hold appKeyCapacity - 1 after the extra
  // bind.
  for (int i = 0; i < appKeyCapacity; ++i) appBindKey(i, keyHandlers[0]);
  ASSERT_EQ(appKeyCount, appKeyCapacity);
  appBindKey(1000, keyHandlers[1]);
  EXPECT_EQ(appKeyCount, appKeyCapacity);
  EXPECT_EQ(appDispatchKey(1000, 0), 0);
  EXPECT_EQ(appKeyBindings[appKeyCapacity - 1].key, appKeyCapacity - 1);

  struct Kind {
    int kind;
    int* count;
    AppButtonBinding* table;
  };
  const Kind kinds[] = {{appEventButtonDown, &appButtonDownCount, appButtonDownBindings},
                        {appEventButtonUp, &appButtonUpCount, appButtonUpBindings},
                        {appEventPointerMove, &appPointerMoveCount, appPointerMoveBindings}};
  for (const Kind& k : kinds) {
    // Bounded, so a bind that misses its table cannot loop forever.
    for (int n = *k.count; n < appButtonCapacity; ++n) appBindButton(2, k.kind, pointerHandlers[1]);
    // The fill uses button 2 and the extra bind button 4, so an overwritten last entry would show.
    appBindButton(4, k.kind, pointerHandlers[2]);
    EXPECT_EQ(*k.count, appButtonCapacity) << "kind " << k.kind;
    EXPECT_EQ(k.table[appButtonCapacity - 1].button, 2) << "kind " << k.kind;
  }
  // Nothing spilled into the neighbouring tables.
  EXPECT_EQ(appButtonDownBindings[0].button, 1);
  EXPECT_EQ(appButtonDownBindings[0].handler, pointerHandlers[0]);
  EXPECT_EQ(appKeyCount, appKeyCapacity);
  calls.clear();
  // The pointer-move table holds only button 2 entries, which bits 4 cannot match; a call here
  // would mean the dropped button 4 binding was stored after all.
  EXPECT_EQ(appDispatchPointerMove(0, 0, 4), 0);
  EXPECT_TRUE(calls.empty());
}

}  // namespace

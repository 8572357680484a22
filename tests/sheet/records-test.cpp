// The sheet's records: keyed lists, settings sets and sessions, the page
// table, page items, the picture cache and the context accessors.
#include <cstring>

#include "common/fmap.h"
#include "common/module.h"
#include "common/opt.h"
#include "sheet-fixture.h"

namespace {

// The records store bare pointers, so the tests compare the addresses of these four ints and don't
// read their values. They aren't heap blocks: a list may drop its pointer to one but must not free
// it.
int kA = 1, kB = 2, kC = 3, kD = 4;

using RecordsTest = SheetTest;

// A page window that holds a SheetSession in DWLP_USER.
HWND local_PageWith(SheetSession* session) {
  HWND page = plat_CreateTestWindow(nullptr, nullptr, nullptr, u"page");
  // The page accessors get only a window and reach the session, and through it the UiState, by
  // this slot, so it must be set before they are called. The slot only borrows the session:
  // callers destroy the window first and the session after it.
  SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(session));
  return page;
}

}  // namespace

// New entries go in at the head while positions count from the tail, so a position is the count
// minus 1 minus the steps from the head. After pushing A, B and C, the head C is at 3 - 1 - 0 = 2
// and A is at 0.
TEST(KeyedList, PositionsCountFromTheOldestEntry) {
  KeyedList* list = lst_Create();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(lst_PushFront(list, 1, 10, &kA));
  ASSERT_TRUE(lst_PushFront(list, 2, 20, &kB));
  ASSERT_TRUE(lst_PushFront(list, 3, 30, &kC));
  EXPECT_EQ(lst_GetCount(list), 3);
  EXPECT_EQ(lst_At(list, 0), &kA);
  EXPECT_EQ(lst_At(list, 2), &kC);
  // Valid positions run from 0 to the count minus 1. Both sides of that range give null, with no
  // wrapping from the end for -1.
  EXPECT_EQ(lst_At(list, 3), nullptr);
  EXPECT_EQ(lst_At(list, -1), nullptr);

  // The walk starts at the newest entry.
  KeyedListNode* cursor = nullptr;
  EXPECT_EQ(lst_First(list, &cursor), &kC);
  // The cursor goes in by value and comes back through the pointer, so one variable can serve as
  // both arguments. At the end of the walk the data and the cursor are both null.
  EXPECT_EQ(lst_Next(cursor, &cursor), &kB);
  EXPECT_EQ(lst_Next(cursor, &cursor), &kA);
  EXPECT_EQ(lst_Next(cursor, &cursor), nullptr);
  EXPECT_EQ(cursor, nullptr);

  // Inserting at the count fails and changes nothing; inserting at 1 moves
  // the old entry 1 up.
  EXPECT_FALSE(lst_InsertAt(list, 3, 4, 40, &kD));
  EXPECT_EQ(lst_GetCount(list), 3);
  // From A, B, C at 0, 1, 2 this gives A, D, B, C: position 0 stays and everything from 1 upward
  // shifts by one.
  ASSERT_TRUE(lst_InsertAt(list, 1, 4, 40, &kD));
  EXPECT_EQ(lst_At(list, 0), &kA);
  EXPECT_EQ(lst_At(list, 1), &kD);
  EXPECT_EQ(lst_At(list, 2), &kB);
  EXPECT_EQ(lst_At(list, 3), &kC);

  // Dropping A, the oldest entry, renumbers the rest to D, B, C at 0, 1, 2. Position 3, valid a
  // moment ago, is therefore refused next.
  ASSERT_TRUE(lst_RemoveAt(list, 0));
  EXPECT_EQ(lst_At(list, 0), &kD);
  EXPECT_FALSE(lst_RemoveAt(list, 3));
  EXPECT_EQ(lst_GetCount(list), 3);
  EXPECT_TRUE(lst_Destroy(&list));
  EXPECT_EQ(list, nullptr);
}

TEST(KeyedList, SecondKeyFFFFMatchesAnySecondKey) {
  KeyedList* list = lst_Create();
  ASSERT_TRUE(lst_PushFront(list, 7, 100, &kA));
  ASSERT_TRUE(lst_PushFront(list, 7, 200, &kB));
  EXPECT_EQ(lst_FindData(list, 7, 100), &kA);
  EXPECT_EQ(lst_FindData(list, 7, 200), &kB);
  EXPECT_EQ(lst_FindData(list, 7, 300), nullptr);
  EXPECT_EQ(lst_FindData(list, 7, LST_ANY_KEY), &kB);  // the newest of key 7
  // The non-null seed shows that lst_Find really writes the out pointer. Entry 200 was pushed last
  // and is the head, so the node before entry 100 must be the head.
  KeyedListNode* previous = reinterpret_cast<KeyedListNode*>(1);
  KeyedListNode* node = lst_Find(list, 7, 100, &previous);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(previous, list->head);
  EXPECT_TRUE(lst_Remove(list, 7, 200));
  EXPECT_FALSE(lst_Remove(list, 7, 200));
  // With 200 gone, the wildcard falls back to the remaining entry of key 7.
  EXPECT_EQ(lst_FindData(list, 7, LST_ANY_KEY), &kA);

  // Null lists and data.
  EXPECT_FALSE(lst_PushFront(list, 1, 1, nullptr));
  EXPECT_FALSE(lst_PushFront(nullptr, 1, 1, &kA));
  // An empty list counts 0, so -1 is left to mean that there is no list.
  EXPECT_EQ(lst_GetCount(nullptr), -1);
  EXPECT_EQ(lst_FindData(nullptr, 7, 100), nullptr);
  EXPECT_TRUE(lst_Destroy(&list));
  EXPECT_TRUE(lst_Destroy(&list));  // already null
  EXPECT_FALSE(lst_Destroy(nullptr));
}

TEST_F(RecordsTest, SessionsHoldThreeSetsAndRestoreFromTheParentOrTheInitialSet) {
  SettingsSet source = defaultsSet();
  ASSERT_TRUE(ses_IsSettingsSetValid(&source));
  // The extra block is raw bytes with its size held beside it. The four letters have no
  // terminator, so they are copied and compared by length, not as a string.
  source.extraSize = 4;
  source.extra = GlobalAlloc(GPTR, 4);
  memcpy(source.extra, "FAX1", 4);

  UiState state{};
  SheetSession* plain = ses_Create(nullptr, &state, &source, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->parent, nullptr);
  EXPECT_EQ(bytesOf(plain->current), bytesOf(&source));
  EXPECT_EQ(bytesOf(plain->initial), bytesOf(&source));
  // The session and the source are freed separately, so a shared block would be freed twice.
  ASSERT_NE(plain->current->extra, source.extra);  // a copy of its own
  EXPECT_EQ(memcmp(plain->current->extra, "FAX1", 4), 0);
  for (KeyedList* list : plain->itemLists) EXPECT_EQ(lst_GetCount(list), 0);
  ASSERT_NE(plain->states, nullptr);
  EXPECT_EQ(lst_GetCount(plain->states->controls), 0);
  EXPECT_EQ(lst_GetCount(plain->states->constraints), 0);

  // A change, then a restore without a parent takes the initial set.
  ASSERT_TRUE(test_SetTypedNumber(plain->current->devmode, plain->current->printerData, 7, 2));
  // Only the current set was edited. The initial set still holds the source's value for id 7, and
  // that is what comes back.
  ASSERT_TRUE(ses_RestoreCurrentSet(plain, 0));
  EXPECT_EQ(numberOf(plain->current, 7), numberOf(&source, 7));

  // An Apply leaves a parent set; the restore takes it with flag 0 and the
  // initial set with any other flag.
  ASSERT_TRUE(test_SetTypedNumber(plain->current->devmode, plain->current->printerData, 7, 2));
  ASSERT_TRUE(ses_SaveParentSet(plain));
  ASSERT_NE(plain->parent, nullptr);
  // The parent set holds 2 at this point, so changing the current value to 1 lets the next restore
  // show where it copied from: reading 2 means the parent set, not the edited current one.
  ASSERT_TRUE(test_SetTypedNumber(plain->current->devmode, plain->current->printerData, 7, 1));
  ASSERT_TRUE(ses_RestoreCurrentSet(plain, 0));
  EXPECT_EQ(numberOf(plain->current, 7), 2);
  ASSERT_TRUE(ses_RestoreCurrentSet(plain, 1));
  EXPECT_EQ(numberOf(plain->current, 7), numberOf(&source, 7));
  EXPECT_TRUE(ses_Destroy(&plain));
  EXPECT_EQ(plain, nullptr);

  // A valid parent source makes the third set at once; an invalid one is
  // left out; an invalid current source makes nothing.
  SettingsSet parent = defaultsSet();
  ASSERT_TRUE(test_SetTypedNumber(parent.devmode, parent.printerData, 7, 2));
  SheetSession* withParent = ses_Create(nullptr, &state, &source, &parent);
  ASSERT_NE(withParent, nullptr);
  ASSERT_NE(withParent->parent, nullptr);
  EXPECT_EQ(bytesOf(withParent->parent), bytesOf(&parent));
  EXPECT_TRUE(ses_Destroy(&withParent));
  // A zeroed set has no devmode and counts as invalid. As the parent source it is merely skipped,
  // but as the current source it makes ses_Create return null.
  SettingsSet empty{};
  SheetSession* noParent = ses_Create(nullptr, &state, &source, &empty);
  ASSERT_NE(noParent, nullptr);
  EXPECT_EQ(noParent->parent, nullptr);
  EXPECT_TRUE(ses_Destroy(&noParent));
  EXPECT_EQ(ses_Create(nullptr, &state, &empty, nullptr), nullptr);
  EXPECT_FALSE(ses_Destroy(nullptr));

  // The sessions worked on copies, so these two sets still belong to the test after the sessions
  // are gone. Freeing also clears the pointers inside the set.
  ses_FreeSettingsSet(&parent);
  ses_FreeSettingsSet(&source);
  EXPECT_EQ(source.devmode, nullptr);
  EXPECT_EQ(source.extra, nullptr);
}

TEST_F(RecordsTest, PageTableTakesTheFirstEntryOfEachIndexAndFreesTheOptionLists) {
  // Lookups return the address of the very list named in the entry, not a copy, so lists and
  // entries must outlive the table. Static storage ensures that.
  static const ControlList first{nullptr, 0, 9999, nullptr, nullptr, 0, 520};
  static const ControlList second{nullptr, 0, 1, nullptr, nullptr, 0, 15};
  static const PageEntry a{1, &first, nullptr};
  static const PageEntry again{1, &second, nullptr};
  static const PageEntry b{15, &second, nullptr};
  static const PageEntry outside{49, &second, nullptr};
  const PageEntry* pages[] = {&a, &again, &b, &outside};
  UiState state{};
  // The count is the number of entries passed in, not of pages kept. Of these four, the repeat of
  // index 1 and the entry for 49 are passed over without making the creation fail.
  state.pageTable = ui_CreatePageTable(pages, 4);
  ASSERT_NE(state.pageTable, nullptr);
  SettingsSet source = defaultsSet();
  SheetSession* session = ses_Create(nullptr, &state, &source, nullptr);
  HWND page = local_PageWith(session);

  EXPECT_EQ(ui_GetPageControlList(page, 1), &first);
  EXPECT_EQ(ui_GetPageControlList(page, 15), &second);
  EXPECT_EQ(ui_GetPageControlList(page, 2), nullptr);
  EXPECT_EQ(ui_GetPageControlList(page, 49), nullptr);  // above 48
  // -1 means the index has no entry, while 0 is a page that exists with an empty control list.
  EXPECT_EQ(ui_GetPageControlCount(page, 2), -1);
  EXPECT_EQ(ui_GetPageControlCount(page, 1), 0);

  // The pending-reload flag is the sheet's, per page index.
  EXPECT_EQ(ui_GetPendingReload(page, 1), 0);
  EXPECT_TRUE(ui_SetPendingReload(page, 1, 1));
  EXPECT_EQ(ui_GetPendingReload(page, 1), 1);
  EXPECT_EQ(ui_GetPendingReload(page, 15), 0);
  EXPECT_FALSE(ui_SetPendingReload(page, 49, 1));

  // Option lists still referenced go with the table.
  auto* ref = static_cast<OptionListRef*>(GlobalAlloc(GPTR, sizeof(OptionListRef)));
  ref->id = 7;
  ref->refCount = 2;
  ref->list = opt_CreateList(printer_, session_, 7, cmn_GetResourceModule(), 0, nullptr, source.devmode,
                             source.printerData, nullptr);
  ASSERT_NE(ref->list, nullptr);
  ASSERT_TRUE(lst_PushFront(state.pageTable->optionRefs, 7, LST_ANY_KEY, ref));
  EXPECT_EQ(ui_GetOptionListRefs(page), state.pageTable->optionRefs);
  EXPECT_TRUE(ui_FreePageTable(state.pageTable));
  // The session still points at this UiState, so the freed table must not stay reachable through
  // it during the teardown below.
  state.pageTable = nullptr;
  EXPECT_FALSE(ui_FreePageTable(nullptr));

  DestroyWindow(page);
  ses_Destroy(&session);
  ses_FreeSettingsSet(&source);
}

TEST_F(RecordsTest, PageItemsAreKeyedByControlAndWindow) {
  UiState state{};
  SettingsSet source = defaultsSet();
  SheetSession* session = ses_Create(nullptr, &state, &source, nullptr);
  HWND page = local_PageWith(session);
  // Not a real window; the value only serves as the second half of the key.
  HWND other = reinterpret_cast<HWND>(0x1234);
  EXPECT_EQ(ui_AddPageItemData(0, page, 1001, page, &kA), 0);
  // 0 means added, 2 means the control and window pair is already present, and -1 means bad
  // arguments. A duplicate leaves the stored data alone, so the lookup below still finds kA.
  EXPECT_EQ(ui_AddPageItemData(0, page, 1001, page, &kB), 2);
  EXPECT_EQ(ui_AddPageItemData(0, page, 1001, other, &kB), 0);
  EXPECT_EQ(ui_AddPageItemData(0, page, 1002, page, nullptr), -1);
  // The first argument selects one of the session's item lists, and 3 is out of range.
  EXPECT_EQ(ui_AddPageItemData(3, page, 1002, page, &kC), -1);
  EXPECT_EQ(ui_FindPageItemData(0, page, 1001, page), &kA);
  EXPECT_EQ(ui_FindPageItemData(0, page, 1001, other), &kB);
  // The lists are separate: the same key stored in list 0 isn't found through list 1.
  EXPECT_EQ(ui_FindPageItemData(1, page, 1001, page), nullptr);
  EXPECT_TRUE(ui_RemovePageItemData(0, page, 1001, page));
  EXPECT_FALSE(ui_RemovePageItemData(0, page, 1001, page));
  EXPECT_TRUE(ui_RemovePageItemData(0, page, 1001, other));
  EXPECT_EQ(lst_GetCount(ui_GetPageItemList(0, page)), 0);
  EXPECT_EQ(ui_GetPageItemList(0, nullptr), nullptr);
  DestroyWindow(page);
  ses_Destroy(&session);
  ses_FreeSettingsSet(&source);
}

TEST_F(RecordsTest, ContextTakesTheSettingsOfItsPageAndOwnsItsRefreshList) {
  UiState state{};
  state.permission = 1;
  state.session = session_;
  SettingsSet source = defaultsSet();
  SheetSession* session = ses_Create(nullptr, &state, &source, nullptr);
  HWND page = local_PageWith(session);

  ControlContext context{};
  ASSERT_TRUE(ctx_Init(&context, page, nullptr, 3, WM_COMMAND, UI_KIND_PAGE));
  EXPECT_EQ(ctx_GetWindow(&context), page);
  EXPECT_EQ(ctx_HasPermission(&context), 1);
  EXPECT_EQ(ctx_GetDriverData(&context), session_);
  EXPECT_EQ(ctx_GetPageIndex(&context), 3);
  EXPECT_EQ(ctx_GetPageKind(&context), UI_KIND_PAGE);
  DriverDevmode* devmode = nullptr;
  PrinterDataBuffer* printerData = nullptr;
  ASSERT_TRUE(ctx_GetSettings(&context, &devmode, &printerData));
  // The context hands out the session's own current buffers, not copies. Writing through them
  // changes the session, and the caller must not free them.
  EXPECT_EQ(devmode, session->current->devmode);
  EXPECT_EQ(printerData, session->current->printerData);
  SettingValue value{};
  ASSERT_TRUE(ctx_GetSettingValue(&context, 7, &value));
  EXPECT_EQ(ui_GetValueId(&value), 7);
  EXPECT_EQ(val_GetInt(value.type, &value.value), numberOf(&source, 7));
  EXPECT_FALSE(ctx_GetSettingValue(&context, 0xFFF0, &value));

  // A new, different list frees the old one (the sanitizer sees leaks).
  auto* first = static_cast<WORD*>(GlobalAlloc(GPTR, 3 * sizeof(WORD)));
  first[0] = 7;
  first[1] = 8;
  ASSERT_TRUE(ctx_SetOutcome(&context, 1, first, nullptr));
  EXPECT_TRUE(ctx_IsRefreshId(&context, 8));
  EXPECT_FALSE(ctx_IsRefreshId(&context, 9));
  // Passing the list already held must not free it, or the context would be left with a dangling
  // pointer.
  ASSERT_TRUE(ctx_SetOutcome(&context, 1, first, nullptr));  // the same list stays
  auto* second = static_cast<WORD*>(GlobalAlloc(GPTR, 2 * sizeof(WORD)));
  second[0] = 9;
  // This call frees the first list, so first must not be touched from here on.
  ASSERT_TRUE(ctx_SetOutcome(&context, 1, second, nullptr));
  EXPECT_TRUE(ctx_IsRefreshId(&context, 9));
  EXPECT_EQ(ctx_GetOutcome(&context), 1);
  // The context frees a list only when a different one replaces it. None follows here, so the last
  // list is freed by hand before the context is initialized again.
  GlobalFree(ctx_GetRefreshIds(&context));
  EXPECT_EQ(ctx_GetMode(nullptr), -1);

  // Without a UiState the page has no permission.
  HWND bare = plat_CreateTestWindow(nullptr, nullptr, nullptr, u"page");
  ASSERT_TRUE(ctx_Init(&context, bare, nullptr, 3, WM_COMMAND, UI_KIND_PAGE));
  EXPECT_EQ(ctx_HasPermission(&context), 0);
  EXPECT_FALSE(ctx_GetSettings(&context, &devmode, &printerData));
  DestroyWindow(bare);

  DestroyWindow(page);
  ses_Destroy(&session);
  ses_FreeSettingsSet(&source);
}

TEST_F(RecordsTest, TextBufferTakesOnlyTextsOfLessThan128Bytes) {
  UiState state{};
  // One byte per letter makes 127 bytes, the longest text that still leaves room for a terminator
  // in 128.
  std::u16string text(127, u'a');
  EXPECT_TRUE(ui_SetTextBuffer(&state, text.c_str()));
  EXPECT_EQ(std::u16string(ui_GetTextBuffer(&state)), text);
  text.push_back(u'b');
  EXPECT_FALSE(ui_SetTextBuffer(&state, text.c_str()));
  // A refused text leaves the buffer empty rather than keeping the earlier one.
  EXPECT_EQ(ui_GetTextBuffer(&state)[0], 0);
  // In code page 932 a double-byte character counts two bytes.
  ASSERT_TRUE(plat_SetAnsiCodePage(932));
  // 64 characters of two bytes make 128 and are refused; dropping one gives 126, which fits. The
  // limit is on converted bytes, not on UTF-16 units.
  std::u16string wide(64, u'\u3042');
  EXPECT_FALSE(ui_SetTextBuffer(&state, wide.c_str()));
  wide.pop_back();
  EXPECT_TRUE(ui_SetTextBuffer(&state, wide.c_str()));
  ASSERT_TRUE(plat_SetAnsiCodePage(1252));
}

TEST_F(RecordsTest, PictureCacheFindsNodesByTheControlIdOfTheParentPage) {
  UiState state{};
  SettingsSet source = defaultsSet();
  SheetSession* session = ses_Create(nullptr, &state, &source, nullptr);
  HWND page = local_PageWith(session);
  // For a child window the menu argument carries the control id, which is the key the cache uses.
  // The inner cast widens the id to pointer size first.
  HWND picture = CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 10, 10, page,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(1187)), nullptr, nullptr);
  HWND second = CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 10, 10, page,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(1188)), nullptr, nullptr);
  HDC screen = GetDC(nullptr);
  for (HWND window : {picture, second}) {
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
    ASSERT_TRUE(pv_AddCachedPicture(window, dc, bitmap, 5, 6));
  }
  // The screen DC is the model for both memory DCs and bitmaps, so it can only be released after
  // the loop.
  ReleaseDC(nullptr, screen);
  PictureNode* node = pv_FindCachedPicture(second);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->controlId, 1188);
  EXPECT_EQ(state.pictures->controlId, 1187);  // appended at the tail
  EXPECT_TRUE(pv_RemoveCachedBitmap(&state, 1187));
  EXPECT_FALSE(pv_RemoveCachedBitmap(&state, 1187));
  EXPECT_EQ(pv_FindCachedPicture(picture), nullptr);
  EXPECT_FALSE(pv_AddCachedPicture(page, nullptr, nullptr, 0, 0));  // no parent page
  // Frees the chain from its head, here the one node left for 1188. The head pointer in the
  // UiState isn't reached by this call and has to be cleared separately.
  EXPECT_TRUE(pv_FreeBackgroundCache(state.pictures));
  state.pictures = nullptr;
  DestroyWindow(page);
  ses_Destroy(&session);
  ses_FreeSettingsSet(&source);
}

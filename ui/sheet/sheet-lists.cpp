// KeyedList: the singly linked lists of every run-time collection of a
// sheet. The head is the newest entry; positions count from the oldest.
#include "sheet.h"

namespace {

bool local_Matches(const KeyedListNode* node, DWORD64 key1, DWORD64 key2) {
  return node->key1 == key1 && (key2 == LST_ANY_KEY || node->key2 == key2);
}

// The node at position i from the oldest entry, with the node before it in
// head order. Null for a position outside the list.
KeyedListNode* local_NodeAt(KeyedList* list, LONG i, KeyedListNode** previous) {
  if (previous) *previous = nullptr;
  if (!list || i < 0 || i >= list->count) return nullptr;
  LONG fromHead = list->count - 1 - i;
  KeyedListNode* before = nullptr;
  KeyedListNode* node = list->head;
  for (LONG k = 0; node && k < fromHead; ++k) {
    before = node;
    node = node->next;
  }
  if (previous) *previous = before;
  return node;
}

KeyedListNode* local_NewNode(DWORD64 key1, DWORD64 key2, void* data) {
  auto* node = static_cast<KeyedListNode*>(GlobalAlloc(GPTR, sizeof(KeyedListNode)));
  if (!node) return nullptr;
  node->key1 = key1;
  node->key2 = key2;
  node->data = data;
  return node;
}

void local_Unlink(KeyedList* list, KeyedListNode* node, KeyedListNode* previous) {
  if (previous) {
    previous->next = node->next;
  } else {
    list->head = node->next;
  }
  --list->count;
  GlobalFree(node);
}

}  // namespace

// lst_Create: an empty list; null without memory.
KeyedList* lst_Create(void) { return static_cast<KeyedList*>(GlobalAlloc(GPTR, sizeof(KeyedList))); }

// lst_PushFront: a new head entry. 0 for a null list, null data or no memory.
BOOL lst_PushFront(KeyedList* list, DWORD64 key1, DWORD64 key2, void* data) {
  if (!list || !data) return FALSE;
  KeyedListNode* node = local_NewNode(key1, key2, data);
  if (!node) return FALSE;
  node->next = list->head;
  list->head = node;
  ++list->count;
  return TRUE;
}

// lst_Find: the first node (from the head) with the keys; previous gets the
// node before it. Null when none or for a null list.
KeyedListNode* lst_Find(KeyedList* list, DWORD64 key1, DWORD64 key2, KeyedListNode** previous) {
  if (previous) *previous = nullptr;
  if (!list) return nullptr;
  KeyedListNode* before = nullptr;
  for (KeyedListNode* node = list->head; node; node = node->next) {
    if (local_Matches(node, key1, key2)) {
      if (previous) *previous = before;
      return node;
    }
    before = node;
  }
  return nullptr;
}

// lst_FindData: the data of the node with the keys, or null.
void* lst_FindData(KeyedList* list, DWORD64 key1, DWORD64 key2) {
  KeyedListNode* node = lst_Find(list, key1, key2, nullptr);
  return node ? node->data : nullptr;
}

// lst_Remove: unlinks and frees the node of the keys (not its data).
// Returns 1 when one was removed, else 0.
BOOL lst_Remove(KeyedList* list, DWORD64 key1, DWORD64 key2) {
  KeyedListNode* previous = nullptr;
  KeyedListNode* node = lst_Find(list, key1, key2, &previous);
  if (!node) return FALSE;
  local_Unlink(list, node, previous);
  return TRUE;
}

// lst_Destroy: frees every node and the list and clears the pointer.
// Returns 1 (also for an already null list), 0 for a null pointer.
BOOL lst_Destroy(KeyedList** list) {
  if (!list) return FALSE;
  if (!*list) return TRUE;
  KeyedListNode* node = (*list)->head;
  while (node) {
    KeyedListNode* next = node->next;
    GlobalFree(node);
    node = next;
  }
  GlobalFree(*list);
  *list = nullptr;
  return TRUE;
}

// lst_First: the newest entry's data, its node in *cursor; null when empty.
void* lst_First(KeyedList* list, KeyedListNode** cursor) {
  KeyedListNode* node = list ? list->head : nullptr;
  if (cursor) *cursor = node;
  return node ? node->data : nullptr;
}

// lst_Next: the data of the entry after cursor, its node in *next.
void* lst_Next(KeyedListNode* cursor, KeyedListNode** next) {
  KeyedListNode* node = cursor ? cursor->next : nullptr;
  if (next) *next = node;
  return node ? node->data : nullptr;
}

// lst_At: the data at position i (0 = the oldest entry); null outside.
void* lst_At(KeyedList* list, LONG i) {
  KeyedListNode* node = local_NodeAt(list, i, nullptr);
  return node ? node->data : nullptr;
}

// lst_RemoveAt: unlinks the entry at position i. 0 outside the list.
BOOL lst_RemoveAt(KeyedList* list, LONG i) {
  KeyedListNode* previous = nullptr;
  KeyedListNode* node = local_NodeAt(list, i, &previous);
  if (!node) return FALSE;
  local_Unlink(list, node, previous);
  return TRUE;
}

// lst_InsertAt: a new entry at position i; the old entry of i moves to i + 1.
// i must be below the count (0 otherwise, the list unchanged).
BOOL lst_InsertAt(KeyedList* list, LONG i, DWORD64 key1, DWORD64 key2, void* data) {
  if (!data) return FALSE;
  KeyedListNode* old = local_NodeAt(list, i, nullptr);
  if (!old) return FALSE;
  KeyedListNode* node = local_NewNode(key1, key2, data);
  if (!node) return FALSE;
  // An older entry stands further from the head.
  node->next = old->next;
  old->next = node;
  ++list->count;
  return TRUE;
}

// lst_GetCount: the number of entries, -1 for a null list.
LONG lst_GetCount(const KeyedList* list) { return list ? list->count : -1; }

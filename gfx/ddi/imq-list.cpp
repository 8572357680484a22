// The image queue's list: nodes appended at the tail and taken from either
// end, each with its saved clip, its image descriptor and its pixel block.
#include "imq.h"

#include "hba.h"

struct ImageQueueNode {
  ImageQueueNode* next;
  ImageQueueNode* previous;
  SavedClip clip;
  ImageDescriptor descriptor;
  HGLOBAL pixels;  // moveable block of the converted pixels, or null
  BYTE* locked;    // its address while locked
};

namespace {

void local_FreePixels(ImageQueueNode* node) {
  if (!node->pixels) return;
  if (node->locked) GlobalUnlock(node->pixels);
  GlobalFree(node->pixels);
  node->pixels = nullptr;
  node->locked = nullptr;
}

}  // namespace

// imq_CreateList: allocates an empty queue with a cleared band record.
// Returns the queue, or null without memory.
ImageQueue* imq_CreateList(void) { return static_cast<ImageQueue*>(GlobalAlloc(GPTR, sizeof(ImageQueue))); }

// imq_FreeList: frees every node with its pixels and clip copy, then the queue.
// queue (null: nothing). Returns 0.
int imq_FreeList(ImageQueue* queue) {
  if (!queue) return 0;
  imq_Clear(queue);
  GlobalFree(queue);
  return 0;
}

// imq_Append: adds an empty node at the tail.
// queue (null: null). Returns the node, or null without memory.
ImageQueueNode* imq_Append(ImageQueue* queue) {
  if (!queue) return nullptr;
  auto* node = static_cast<ImageQueueNode*>(GlobalAlloc(GPTR, sizeof(ImageQueueNode)));
  if (!node) return nullptr;
  node->previous = queue->tail;
  if (queue->tail)
    queue->tail->next = node;
  else
    queue->head = node;
  queue->tail = node;
  ++queue->count;
  return node;
}

// imq_Remove: takes the head or the tail node out of the queue and frees it.
// freePixels / freeClip: also free its pixel block (unlocked first) / clip copy. Returns 0, or -1 for any other node.
int imq_Remove(ImageQueue* queue, ImageQueueNode* node, BOOL freePixels, BOOL freeClip) {
  if (!queue || !node || queue->count == 0) return -1;
  if (node != queue->head && node != queue->tail) return -1;
  if (node->previous)
    node->previous->next = node->next;
  else
    queue->head = node->next;
  if (node->next)
    node->next->previous = node->previous;
  else
    queue->tail = node->previous;
  --queue->count;
  if (freePixels) local_FreePixels(node);
  if (freeClip) clip_FreeSavedClip(&node->clip);
  GlobalFree(node);
  return 0;
}

// imq_GetEnd: the head (IMQ_HEAD) or the tail (IMQ_TAIL) node.
// queue, out (null: -1). Returns 0 found, 1 empty (out null).
int imq_GetEnd(const ImageQueue* queue, int end, ImageQueueNode** out) {
  if (!queue || !out) return -1;
  *out = end == IMQ_TAIL ? queue->tail : queue->head;
  return *out ? 0 : 1;
}

// imq_GetNext: the node after a node.
// node, out (null: -1). Returns 0 found, 1 at the end (out null).
int imq_GetNext(const ImageQueueNode* node, ImageQueueNode** out) {
  if (!node || !out) return -1;
  *out = node->next;
  return *out ? 0 : 1;
}

// imq_GetClip: the node's saved clip.
// node (null: null). Returns a pointer into the node.
SavedClip* imq_GetClip(ImageQueueNode* node) { return node ? &node->clip : nullptr; }

// imq_SetClip: gives the node a saved clip; the node owns its path copy.
// node, clip (null: -1). Returns 0 / -1.
int imq_SetClip(ImageQueueNode* node, const SavedClip* clip) {
  if (!node || !clip) return -1;
  node->clip = *clip;
  return 0;
}

// imq_GetDescriptor: the node's image descriptor.
// node (null: null). Returns a pointer into the node.
ImageDescriptor* imq_GetDescriptor(ImageQueueNode* node) { return node ? &node->descriptor : nullptr; }

// imq_SetDescriptor: copies an image descriptor into the node.
// node, descriptor (null: -1). Returns 0 / -1.
int imq_SetDescriptor(ImageQueueNode* node, const ImageDescriptor* descriptor) {
  if (!node || !descriptor) return -1;
  node->descriptor = *descriptor;
  return 0;
}

// imq_LockPixels: locks the node's pixel block once and keeps its address.
// node (null: null). Returns the pixels, or null when there are none.
BYTE* imq_LockPixels(ImageQueueNode* node) {
  if (!node || !node->pixels) return nullptr;
  if (!node->locked) node->locked = static_cast<BYTE*>(GlobalLock(node->pixels));
  return node->locked;
}

// imq_UnlockPixels: drops the lock that imq_LockPixels took.
// node (null: -1). Returns 0, also when not locked.
int imq_UnlockPixels(ImageQueueNode* node) {
  if (!node) return -1;
  if (node->locked) GlobalUnlock(node->pixels);
  node->locked = nullptr;
  return 0;
}

// imq_GetPixelHandle: the node's pixel block.
// node (null: null). Returns the moveable handle or null.
HGLOBAL imq_GetPixelHandle(const ImageQueueNode* node) { return node ? node->pixels : nullptr; }

// imq_GetPixelSize: bytes of the node's pixel block.
// node (null or no pixels: 0).
SIZE_T imq_GetPixelSize(const ImageQueueNode* node) {
  return node && node->pixels ? GlobalSize(node->pixels) : 0;
}

// imq_SetPixels: hands the node an unlocked moveable pixel block.
// node (null: -1). Returns 0, or -1 when the node already holds other pixels.
int imq_SetPixels(ImageQueueNode* node, HGLOBAL pixels) {
  if (!node) return -1;
  if (node->pixels && node->pixels != pixels) return -1;
  node->pixels = pixels;
  return 0;
}

// imq_Clear: removes every node with its pixels and clip copy; the band record stays.
// queue (null: -1). Returns 0 / -1.
int imq_Clear(ImageQueue* queue) {
  if (!queue) return -1;
  while (queue->head) imq_Remove(queue, queue->head, TRUE, TRUE);
  return 0;
}

// imq_AddImage: queues an image with its descriptor, clip, destination and pixels.
// The node takes the clip's path copy and the unlocked pixel block. Returns 0, -2 no memory for the node, -1 bad input.
int imq_AddImage(ImageQueue* queue, const ImageDescriptor* descriptor, const SavedClip* clip,
                 const RECTL* destination, HGLOBAL pixels) {
  if (!queue || !descriptor || !clip || !pixels) return -1;
  ImageQueueNode* node = imq_Append(queue);
  if (!node) return -2;
  imq_SetDescriptor(node, descriptor);
  imq_SetClip(node, clip);
  if (destination) node->clip.destination = *destination;
  imq_SetPixels(node, pixels);
  return 0;
}

// The image queue: true-colour images that wait for the colour enhancement,
// kept in arrival order with their clip, descriptor and pixels.
#pragma once

#include "clip-records.h"
#include "platform/platform.h"

struct ImageDescriptor;  // the image command's operands (output module)
struct ImageQueueNode;   // opaque: reached through the functions below

// The band record at the queue's start, read by the colour pipeline's band
// test (20 bytes).
struct ImageBandRecord {
  WORD kind;
  WORD depth;
  DWORD width;
  DWORD height;
  DWORD widthCopy;
  DWORD heightCopy;
};
static_assert(sizeof(ImageBandRecord) == 20);

struct ImageQueue {
  ImageBandRecord band;
  DWORD count;
  ImageQueueNode* head;
  ImageQueueNode* tail;
};

// Which end imq_GetEnd reads.
constexpr int IMQ_HEAD = 0;
constexpr int IMQ_TAIL = 1;

ImageQueue* imq_CreateList(void);
int imq_FreeList(ImageQueue* queue);
ImageQueueNode* imq_Append(ImageQueue* queue);
int imq_Remove(ImageQueue* queue, ImageQueueNode* node, BOOL freePixels, BOOL freeClip);
int imq_GetEnd(const ImageQueue* queue, int end, ImageQueueNode** out);
int imq_GetNext(const ImageQueueNode* node, ImageQueueNode** out);

SavedClip* imq_GetClip(ImageQueueNode* node);
int imq_SetClip(ImageQueueNode* node, const SavedClip* clip);
ImageDescriptor* imq_GetDescriptor(ImageQueueNode* node);
int imq_SetDescriptor(ImageQueueNode* node, const ImageDescriptor* descriptor);

BYTE* imq_LockPixels(ImageQueueNode* node);
int imq_UnlockPixels(ImageQueueNode* node);
HGLOBAL imq_GetPixelHandle(const ImageQueueNode* node);
SIZE_T imq_GetPixelSize(const ImageQueueNode* node);
int imq_SetPixels(ImageQueueNode* node, HGLOBAL pixels);

int imq_Clear(ImageQueue* queue);
int imq_AddImage(ImageQueue* queue, const ImageDescriptor* descriptor, const SavedClip* clip,
                 const RECTL* destination, HGLOBAL pixels);

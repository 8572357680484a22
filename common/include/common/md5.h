// MD5 message digest (RFC 1321): a context fed in pieces, and a one-shot
// helper. Used for identities built from a time and a name, never for
// protecting secrets.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

constexpr size_t MD5_DIGEST_BYTES = 16;

struct Md5Context {
  DWORD state[4];
  ULONGLONG byteCount;  // bytes fed so far
  BYTE block[64];       // the pending part of a 64-byte block
};

// md5_Init: starts a digest.
// context: the record to set up (null: nothing happens).
void md5_Init(Md5Context* context);

// md5_Update: feeds bytes to the digest.
// context, data: null does nothing (data may be null when length is 0).
void md5_Update(Md5Context* context, const void* data, size_t length);

// md5_Final: pads, writes the 16-byte digest to out and clears the context.
// Null context or out: nothing happens.
void md5_Final(Md5Context* context, BYTE out[MD5_DIGEST_BYTES]);

// md5_Digest: the digest of one buffer in out.
// data may be null only with length 0; null out: nothing happens.
void md5_Digest(const void* data, size_t length, BYTE out[MD5_DIGEST_BYTES]);

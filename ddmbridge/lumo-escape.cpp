// The escape back end's exchange with the printer's driver: every request
// is one printer escape 4608 whose input starts with a 16-byte header; the
// driver writes its result (and, for a size query, the size) into that
// header and, for a receive, the item's bytes behind it.
#include <vector>

#include "ddm-internal.h"

namespace {

// Header fields.
constexpr DWORD kResultAt = 0;
constexpr DWORD kTypeAt = 4;
constexpr DWORD kItemAt = 6;
constexpr DWORD kArgumentAt = 8;
constexpr DWORD kLengthAt = 12;

void local_PutHeader(BYTE* header, WORD type, WORD item, INT argument, DWORD length) {
  ddm_Store32(header + kResultAt, static_cast<DWORD>(DDM_ERR_FAILED));
  ddm_Store16(header + kTypeAt, type);
  ddm_Store16(header + kItemAt, item);
  ddm_Store32(header + kArgumentAt, static_cast<DWORD>(argument));
  ddm_Store32(header + kLengthAt, length);
}

}  // namespace

// ddmExtEscape: one request (type 0 notice, 1 size query, 2 receive, 3
// send). The driver's result from the header; -10 when it wrote none, for
// missing or empty data, for items larger than the library takes, or for
// another type. ExtEscape's own answer is not used: the header holds it.
INT ddmExtEscape(HDC dc, WORD type, WORD item, DWORD* length, void* data, INT argument) {
  if (type == DDM_REQUEST_NOTICE || type == DDM_REQUEST_QUERY_SIZE) {
    if (type == DDM_REQUEST_QUERY_SIZE && !length) return DDM_ERR_FAILED;
    BYTE header[DDM_ESCAPE_HEADER_BYTES];
    local_PutHeader(header, type, item, argument, 0);
    ExtEscape(dc, DDM_ESCAPE, sizeof header, reinterpret_cast<LPCSTR>(header), 0, nullptr);
    if (type == DDM_REQUEST_QUERY_SIZE) *length = ddm_Load32(header + kLengthAt);
    return static_cast<INT>(ddm_Load32(header + kResultAt));
  }
  if (type != DDM_REQUEST_RECEIVE && type != DDM_REQUEST_SEND) return DDM_ERR_FAILED;
  if (!data || !length || *length == 0 || *length > DDM_PEER_ITEM_MAX_BYTES) return DDM_ERR_FAILED;
  std::vector<BYTE> buffer(DDM_ESCAPE_HEADER_BYTES + size_t{*length}, 0);
  local_PutHeader(buffer.data(), type, item, argument, *length);
  if (type == DDM_REQUEST_SEND) memcpy(buffer.data() + DDM_ESCAPE_HEADER_BYTES, data, *length);
  ExtEscape(dc, DDM_ESCAPE, static_cast<int>(buffer.size()), reinterpret_cast<LPCSTR>(buffer.data()), 0, nullptr);
  if (type == DDM_REQUEST_RECEIVE) memcpy(data, buffer.data() + DDM_ESCAPE_HEADER_BYTES, *length);
  return static_cast<INT>(ddm_Load32(buffer.data() + kResultAt));
}

INT ddmExtEscape_NoticeOnly(HDC dc, WORD notice, INT argument) {
  return ddmExtEscape(dc, DDM_REQUEST_NOTICE, notice, nullptr, nullptr, argument);
}

INT ddmExtEscape_QueryDataSize(HDC dc, WORD item, DWORD* size, INT argument) {
  return ddmExtEscape(dc, DDM_REQUEST_QUERY_SIZE, item, size, nullptr, argument);
}

INT ddmExtEscape_ReceiveData(HDC dc, WORD item, DWORD length, void* data, INT argument) {
  return ddmExtEscape(dc, DDM_REQUEST_RECEIVE, item, &length, data, argument);
}

INT ddmExtEscape_SendData(HDC dc, WORD item, DWORD length, const void* data, INT argument) {
  return ddmExtEscape(dc, DDM_REQUEST_SEND, item, &length, const_cast<void*>(data), argument);
}

#!/usr/bin/env python3
# Writes glyphset-128.bin, the glyph set of the character-set-128 device
# fonts (resource 6, kept as raw data): {u32 size, u32 flags, u32 glyphs,
# u32 runs, runs of {u16 first code, u16 count, u32 0}, then the u32 glyph
# handles run after run}. The handles are the fonts' one-byte codes.
import struct

runs = [
    (0x0020, list(range(0x20, 0x7F))),    # ASCII, handle = code
    (0x00A5, [0x5C]),                     # yen sign on the backslash code
    (0xFF61, list(range(0xA1, 0xE0))),    # half-width katakana
]
glyphs = sum(len(h) for _, h in runs)
body = b''.join(struct.pack('<HHI', first, len(h), 0) for first, h in runs)
handles = b''.join(struct.pack('<I', g) for _, h in runs for g in h)
size = 16 + len(body) + len(handles)
with open('glyphset-128.bin', 'wb') as f:
    f.write(struct.pack('<IIII', size, 0, glyphs, len(runs)) + body + handles)

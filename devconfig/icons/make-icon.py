#!/usr/bin/env python3
# Writes the wizard's header icon (32 x 32): a printer under a magnifying
# glass, as a 4-bit colour BMP and its 1-bit mask (1 = transparent).
import struct

W = H = 32
PALETTE = [(0, 0, 0), (128, 128, 128), (192, 192, 192), (255, 255, 255), (0, 64, 160), (96, 160, 224)]
pixels = [[None] * W for _ in range(H)]  # None: transparent

def box(x0, y0, x1, y1, c):
    for y in range(y0, y1):
        for x in range(x0, x1):
            pixels[y][x] = c

box(4, 4, 20, 10, 3)        # paper
box(2, 10, 24, 20, 2)       # body
box(2, 19, 24, 21, 1)
box(6, 20, 20, 26, 3)       # paper out
for y in range(H):          # glass ring and handle
    for x in range(W):
        d = (x - 21) ** 2 + (y - 17) ** 2
        if 20 <= d <= 34:
            pixels[y][x] = 4
        elif d < 20:
            pixels[y][x] = 5
for i in range(6):
    box(25 + i, 22 + i, 27 + i, 24 + i, 0)

def bmp(bits, rows, colours):
    stride = ((W * bits + 31) // 32) * 4
    data = b''.join(rows)
    info = struct.pack('<IiiHHIIiiII', 40, W, H, 1, bits, 0, len(data), 2835, 2835, len(colours), 0)
    table = b''.join(struct.pack('BBBB', b, g, r, 0) for (r, g, b) in colours)
    offset = 14 + len(info) + len(table)
    return b'BM' + struct.pack('<IHHI', offset + len(data), 0, 0, offset) + info + table + data

def row4(y):
    out = bytearray()
    for x in range(0, W, 2):
        a = pixels[y][x] or 0
        b = pixels[y][x + 1] or 0
        out.append(a << 4 | b)
    return bytes(out)

def row1(y):
    out = bytearray(4)
    for x in range(W):
        if pixels[y][x] is None:
            out[x // 8] |= 0x80 >> (x % 8)
    return bytes(out)

colour = bmp(4, [row4(y) for y in reversed(range(H))], PALETTE + [(0, 0, 0)] * 10)
mask = bmp(1, [row1(y) for y in reversed(range(H))], [(0, 0, 0), (255, 255, 255)])
open('wizard-colour.bmp', 'wb').write(colour)
open('wizard-mask.bmp', 'wb').write(mask)

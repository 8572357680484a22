#!/usr/bin/env python3
# Writes the device-font test models FONTS.dddsrc and FONTBAD.dddsrc: the
# metrics blocks laid out byte by byte (offsets count from the block's
# start + 6). Run it again after changing a block; the sources are kept.
import struct

def block(size):
    return bytearray(size)

def put(b, at, fmt, *v):
    struct.pack_into('<' + fmt, b, at, *v)

def text(b, at, s):
    data = s.encode('latin-1') + b'\0'
    b[at:at + len(data)] = data

def header(b, first, last, charset, pitch, weight=400, avg=0, maxinc=900, default=0x1F, brk=0,
           underline=0, strike=0):
    put(b, 4, 'HHHHh', 600, 600, 800, 1000, 1100)
    b[15] = underline
    b[16] = strike
    put(b, 17, 'h', weight)
    b[19] = charset
    b[24] = pitch
    put(b, 25, 'hh', avg, maxinc)
    b[29], b[30], b[31], b[32] = first, last, default, brk

VALUES = [0, 0, 0x00000006, 0x02BC0000, 0x01F401C2, 0x00000000, 0x0064FFCE,
          0x012C0258, 0x00320000, 0, 0, 0x00320000, 0]

def values(b, at):
    put(b, 53, 'I', at)
    for i, v in enumerate(VALUES):
        put(b, at + 4 * i, 'I', v & 0xFFFFFFFF)

def alpha():
    b = block(400)
    header(b, 0x20, 0x7E, 0, 0x22)
    put(b, 39, 'I', 100); text(b, 100, 'Alpha Sans'); text(b, 111, 'Alpha')
    values(b, 120)
    put(b, 57, 'I', 180)
    for code in range(0x20, 0x7F):
        put(b, 180 + 2 * (code - 0x20), 'H', 400 + code)
    put(b, 180 + 2 * (0x7E - 0x20), 'H', 0x8000 | 5)  # bit 15: no width
    put(b, 65, 'I', 380)
    put(b, 380, 'H', 2)
    put(b, 382, 'BBh', 0x41, 0x56, -80)
    put(b, 386, 'BBh', 0x54, 0x6F, -60)
    put(b, 73, 'I', 392); text(b, 392, '1A2B')
    return b

def mono(face, family, charset=129, ident='FF'):
    b = block(260)
    header(b, 0x20, 0x7E, charset, 0x30, weight=0, maxinc=600, underline=1)
    put(b, 39, 'I', 100); text(b, 100, face); text(b, 100 + len(face) + 1, family)
    values(b, 170)
    put(b, 73, 'I', 230); text(b, 230, ident)
    return b

def gamma():
    b = block(500)
    header(b, 0x20, 0x7E, 128, 0x31, weight=700, avg=500, maxinc=1000)
    put(b, 39, 'I', 100); text(b, 100, 'Gamma Kaku'); text(b, 111, 'Gamma')
    values(b, 120)
    put(b, 57, 'I', 180)
    for code in range(0x20, 0x7F):
        put(b, 180 + 2 * (code - 0x20), 'H', 500)
    put(b, 73, 'I', 370); text(b, 370, '3C')
    put(b, 77, 'H', 380)
    put(b, 380, 'I', 0x11223344)
    put(b, 386, 'I', 400)   # ranges
    put(b, 390, 'I', 420)   # blocks
    put(b, 394, 'I', 460)   # code map
    put(b, 400, 'HHHH', 1, 0x8141, 0x81FF, 900)
    put(b, 420, 'IHHHI', 7, 1, 0x8200, 0x8203, 480)
    put(b, 460, 'HHHHH', 2, 0x8140, 1000, 0x8141, 0x8000 | 5)
    for i in range(4):
        put(b, 480 + 2 * i, 'H', 11 + i)
    return b

def hexs(b):
    # The 6 bytes before H are not read: mark them.
    return 'hex(' + 'A5' * 6 + b.hex().upper() + ')'

def fonts(records):
    out = []
    for key, (name, metrics) in enumerate(records, start=1):
        out.append(f'record font font_{key} {key}\n  text "{name}"\n  metrics {hexs(metrics)}\nend\n')
    return '\n'.join(out)

HEAD = '''# Device-font test model, written by make-fonts.py: {what}
codepage 1252
file main
header.text "Device font test"
header.version ":1:0:1"
header.format 0x1600
header.model "Font Test"
table 26 0
table 35 ["texbank.rsb"]

'''

good = [
    ('Alpha Sans', alpha()),
    ('Beta Mono', mono('Beta Mono', 'Beta')),
    ('Gamma Kaku', gamma()),
    ('Delta Regular', mono('Delta Regular', 'Delta', charset=0, ident='d1')),
    ('Delta Bold', mono('Delta Bold', 'Delta', charset=0, ident='d2')),
    ('Arial', mono('Arial Device', 'Arial Dev', charset=0, ident='A1')),
    ('A Very Long Device Font Name Of Forty Ch', mono('A Very Long Device Font Name Of Forty Ch', 'Long', charset=0)),
]
with open('models/FONTS.dddsrc', 'w') as f:
    f.write(HEAD.format(what='seven resident fonts, two of them not offered.'))
    f.write(fonts(good))

bad = mono('Broken', 'Broken', charset=0)
put(bad, 65, 'I', 240)          # a kerning table whose count runs past the block
put(bad, 240, 'H', 500)
with open('models/FONTBAD.dddsrc', 'w') as f:
    f.write(HEAD.format(what='a good font and one whose kerning table runs past its block.'))
    f.write(fonts([('Alpha Sans', alpha()), ('Broken', bad)]))

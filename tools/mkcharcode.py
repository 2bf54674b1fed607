#!/usr/bin/env python3
"""Writes the input-code table resources/charcode/QmCharacterCode.txt.

Run by hand when the sources or the override list change; the generated table
is committed and the build only packs it into QmCharacterCode.rcc. Needs the
Debian packages unicode-data (Unihan) and ibus-table-wubi (wubi-86 table):

    apt-get install unicode-data ibus-table-wubi
    tools/mkcharcode.py            # or: tools/mkcharcode.py --check

One line per GBK ideograph, in GBK byte order, encoded in GBK:

    <character><two blanks>①<kind 1>②<kind 2>③<kind 3>④<kind 4>

Kind 3 is the upper-case initial of the pinyin reading, kind 4 the upper-case
first key of the wubi-86 code; kinds 1 and 2 stay empty. The reading is
Unihan's kMandarin, first value (the customary reading in mainland China); a
compatibility ideograph takes the reading of its NFKC form. Where drug and herb
names read a character otherwise, tools/charcode_overrides.txt replaces the
initial.
"""
import argparse
import bz2
import os
import sqlite3
import sys
import unicodedata

UNIHAN = '/usr/share/unicode/Unihan_Readings.txt.bz2'
WUBI = '/usr/share/ibus-table/tables/wubi-haifeng86.db'
HERE = os.path.dirname(os.path.abspath(__file__))
OVERRIDES = os.path.join(HERE, 'charcode_overrides.txt')
OUTPUT = os.path.join(HERE, '..', 'resources', 'charcode', 'QmCharacterCode.txt')
MARKERS = '①②③④'


def is_ideograph(ch):
    o = ord(ch)
    return 0x3400 <= o <= 0x4DBF or 0x4E00 <= o <= 0x9FFF or 0xF900 <= o <= 0xFAFF


def gbk_ideographs():
    """Every ideograph of the GBK code page, in byte order."""
    for lead in range(0x81, 0xFF):
        for trail in range(0x40, 0xFF):
            if trail == 0x7F:
                continue
            try:
                ch = bytes([lead, trail]).decode('gbk')
            except UnicodeDecodeError:
                continue
            if len(ch) == 1 and is_ideograph(ch):
                yield ch


def read_mandarin():
    readings = {}
    with bz2.open(UNIHAN, 'rt', encoding='utf-8') as f:
        for line in f:
            if not line.startswith('U+'):
                continue
            point, key, value = line.rstrip('\n').split('\t', 2)
            if key == 'kMandarin':
                readings[chr(int(point[2:], 16))] = value.split()[0]
    return readings


def read_wubi():
    db = sqlite3.connect('file:%s?mode=ro' % WUBI, uri=True)
    try:
        return dict(db.execute('select zi, goucima from goucima'))
    finally:
        db.close()


def read_overrides():
    """char -> initial, from lines `char letter example reason...`."""
    overrides = {}
    with open(OVERRIDES, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith('#'):
                continue
            parts = line.split(None, 3)
            if len(parts) < 4 or len(parts[0]) != 1 or len(parts[1]) != 1 or not 'A' <= parts[1] <= 'Z':
                sys.exit('%s:%d: expected "char LETTER example reason"' % (OVERRIDES, number))
            if parts[0] not in parts[2]:
                sys.exit('%s:%d: the example does not contain %s' % (OVERRIDES, number, parts[0]))
            if parts[0] in overrides:
                sys.exit('%s:%d: %s listed twice' % (OVERRIDES, number, parts[0]))
            overrides[parts[0]] = parts[1]
    return overrides


def initial(reading):
    """Upper-case first letter of a pinyin reading, tone marks removed."""
    return unicodedata.normalize('NFD', reading)[0].upper()


def build_lines():
    mandarin = read_mandarin()
    wubi = read_wubi()
    overrides = read_overrides()
    lines = []
    unused = set(overrides)
    for ch in gbk_ideographs():
        base = unicodedata.normalize('NFKC', ch)
        reading = mandarin.get(ch) or mandarin.get(base)
        pinyin = initial(reading) if reading else ''
        if ch in overrides:
            if pinyin == overrides[ch]:
                sys.exit('override of %s repeats the reading Unihan already gives' % ch)
            pinyin = overrides[ch]
            unused.discard(ch)
        code = wubi.get(ch) or wubi.get(base) or ''
        key = code[:1].upper()
        lines.append(ch + '  ' + MARKERS[0] + MARKERS[1] + MARKERS[2] + pinyin + MARKERS[3] + key)
    if unused:
        sys.exit('overrides for characters outside the table: ' + ''.join(sorted(unused)))
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--check', action='store_true', help='compare with the committed table, write nothing')
    args = parser.parse_args()
    data = ('\r\n'.join(build_lines()) + '\r\n').encode('gbk')
    if args.check:
        with open(OUTPUT, 'rb') as f:
            same = f.read() == data
        print('table is up to date' if same else 'table differs from its sources')
        return 0 if same else 1
    with open(OUTPUT, 'wb') as f:
        f.write(data)
    print('wrote %s (%d bytes)' % (os.path.normpath(OUTPUT), len(data)))
    return 0


if __name__ == '__main__':
    sys.exit(main())

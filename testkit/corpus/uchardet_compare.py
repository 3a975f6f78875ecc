#!/usr/bin/python3
"""How uchardet (Debian's libuchardet0) names the honest Shift-JIS and
UTF-8 files of the corpus that have no byte-order mark and are not all ASCII,
to weigh it against the program's own rule. Not run by the tests or the
benchmarks; the program does not use uchardet.

  make_corpus.py - [--sample] | uchardet_compare.py - [LIMIT]
"""

import ctypes
import sys

try:
    lib = ctypes.CDLL("libuchardet.so.0")
except OSError:
    sys.exit("uchardet_compare: libuchardet0 is not installed")
lib.uchardet_new.restype = ctypes.c_void_p
lib.uchardet_get_charset.restype = ctypes.c_char_p
for f in ("uchardet_delete","uchardet_reset","uchardet_data_end"): getattr(lib,f).argtypes=[ctypes.c_void_p]
lib.uchardet_handle_data.argtypes=[ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
lib.uchardet_get_charset.argtypes=[ctypes.c_void_p]
d = lib.uchardet_new()
data = sys.stdin.buffer if sys.argv[1] == '-' else open(sys.argv[1], 'rb')
stats = {}
limit = int(sys.argv[2]) if len(sys.argv) > 2 else 10**9
n = 0
while True:
    h = data.readline()
    if not h: break
    f = h.decode().rstrip('\n').split('\t'); size, esize = int(f[4]), int(f[5])
    b = data.read(size); data.read(esize)
    if f[0] != 'honest' or f[1] not in ('ShiftJis', 'Utf8') or b.startswith(b'\xef\xbb\xbf') or all(c < 0x80 for c in b):
        continue
    n += 1
    if n > limit: break
    lib.uchardet_reset(d); lib.uchardet_handle_data(d, b, len(b)); lib.uchardet_data_end(d)
    cs = (lib.uchardet_get_charset(d) or b'').decode().upper()
    ok = (f[1] == 'Utf8' and cs == 'UTF-8') or (f[1] == 'ShiftJis' and cs in ('SHIFT_JIS', 'CP932', 'WINDOWS-31J'))
    kind = ('katakana' if f[6].startswith('katakana') else 'window') + ' ' + f[1]
    t = stats.setdefault(kind, [0, 0, {}]); t[0] += 1
    if not ok:
        t[1] += 1; t[2][cs] = t[2].get(cs, 0) + 1
for k, (total, wrong, names) in sorted(stats.items()):
    print("uchardet %s: %d files, %d wrong (%.1f %%); named instead: %s" % (k, total, wrong, 100.0 * wrong / total, dict(sorted(names.items(), key=lambda kv: -kv[1])[:6])))

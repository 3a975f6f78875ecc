#!/usr/bin/python3
"""Question files made from Japanese text that Debian packages install and no
one here wrote: the ja gettext catalogues, the Japanese man pages and the
dictionaries of the input methods. Writes one stream of entries for
corpus_check: honest files in every encoding the program reads, with the text
Python decodes from them, and damaged copies with the line and encoding that
their refusal must name. Honest files are windows of a few records, each
whole man page and catalogue, and the records of all of them joined into
files of several MiB up to the largest a question file may be.

  make_corpus.py OUT [--sample]        (OUT "-": standard output)

--sample takes a bounded, fixed selection that checks in seconds. Prints the
records found in each source; exits 2 when a source is not installed.
"""

import gettext
import glob
import gzip
import os
import random
import re
import sys
import unicodedata

SAMPLE = "--sample" in sys.argv[2:]
rng = random.Random(16)
whole_rng = random.Random(25)  # apart, so that the windows sampled stay the same
LONGEST = 200  # characters kept of a field: real lines, short files


def clean(text):
    text = re.sub(r"[\x00-\x1f\x7f\u0085\u2028\u2029]+", " ", text)
    return text.strip()[:LONGEST]


def encodable(record):
    try:
        (record[0] + "\t" + record[1]).encode("cp932")
        return True
    except UnicodeEncodeError:
        return False


# Each source gives its documents: a name and the records of one catalogue,
# man page or dictionary.
def gettext_documents():
    documents = []
    for path in sorted(glob.glob("/usr/share/locale/ja/LC_MESSAGES/*.mo")):
        try:
            with open(path, "rb") as f:
                catalog = gettext.GNUTranslations(f)._catalog
        except Exception:
            continue
        records = []
        for key, value in sorted(catalog.items(), key=lambda kv: str(kv[0])):
            if not isinstance(key, str) or not key or not isinstance(value, str):
                continue
            question, answer = clean(key.split("\x04")[-1]), clean(value)
            if question and answer and answer != question:
                records.append((question, answer))
        documents.append((os.path.basename(path), records))
    return documents


ROFF_ESCAPE = re.compile(r"\\(f\[[^\]]*\]|f\(..|f.|\(..|\[[^\]]*\]|s[+-]?\d+|\*.|.)")


def roff_text(line):
    line = line.split('\\"')[0]
    line = line.replace("\\-", "-").replace("\\e", "\\\\")
    return ROFF_ESCAPE.sub(lambda m: "\\" if m.group(1) == "\\" else "", line)


def man_documents():
    documents = []
    for path in sorted(glob.glob("/usr/share/man/ja/man*/*.gz")):
        try:
            with gzip.open(path, "rb") as f:
                text = f.read().decode("utf-8")
        except Exception:
            continue
        records = []
        for line in text.splitlines():
            if line.startswith((".", "'")):
                continue
            line = clean(roff_text(line))
            if len(line) < 2 or line.isascii():
                continue
            half = len(line) // 2
            records.append((line[:half], line[half:]))
        documents.append((os.path.basename(os.path.dirname(path)) + "/" + os.path.basename(path), records))
    return documents


def dictionary_documents():
    documents = []
    paths = sorted(glob.glob("/usr/share/ibus-anthy/dicts/*.t")) + ["/usr/share/anthy/zipcode.t"]
    for path in paths:
        if not os.path.exists(path):
            continue
        records = []
        with open(path, encoding="utf-8", errors="strict") as f:
            lines = [l for l in f.read().splitlines() if l and not l.startswith("#")]
        if "zipcode" in path:
            lines = lines[::12]  # the post codes of a region repeat its name
        for line in lines:
            parts = line.split(" ")
            if len(parts) < 3:
                continue
            reading, words = parts[0], [clean(w) for w in parts[2:] if w and not w.startswith("#")]
            for word in words[:2]:
                if word:
                    # Word and reading, as the bundled sample holds them.
                    records.append((reading, word) if reading.isdigit() else (word, clean(reading)))
        documents.append((os.path.basename(path), records))
    return documents


# Full-width katakana to half-width, by turning NFKC round.
HALF = {}
for code in range(0xFF61, 0xFFA0):
    full = unicodedata.normalize("NFKC", chr(code))
    if len(full) == 1:
        HALF.setdefault(full, chr(code))
HALF["\u3099"], HALF["\u309a"] = "\uff9e", "\uff9f"


def half_width(word):
    out = ""
    for c in unicodedata.normalize("NFD", word):
        if c not in HALF:
            return None
        out += HALF[c]
    return out


def katakana_words(records):
    words = {}
    for question, answer in records:
        for word in re.findall(r"[\u30a1-\u30fa\u30fc]{2,}", answer):
            english = question if re.fullmatch(r"[A-Za-z][A-Za-z _&-]*", question) else None
            if english and len(english.split()) == 1 and answer == word:
                words[word] = english.replace("&", "").replace("_", "")
            else:
                words.setdefault(word, None)
    return words


def encode(text, encoding):
    if encoding == "ShiftJis":
        return text.encode("cp932")
    if encoding == "Utf8":
        return text.encode("utf-8")
    if encoding == "Utf8Bom":
        return b"\xef\xbb\xbf" + text.encode("utf-8")
    if encoding == "Utf16Le":
        return b"\xff\xfe" + text.encode("utf-16-le")
    return b"\xfe\xff" + text.encode("utf-16-be")


ENCODINGS = ("ShiftJis", "Utf8", "Utf8Bom", "Utf16Le", "Utf16Be")
PYTHON_CODEC = {"ShiftJis": "cp932", "Utf8": "utf-8", "Utf8Bom": "utf-8-sig", "Utf16Le": "utf-16",
                "Utf16Be": "utf-16"}
LOADER_ENCODING = {"ShiftJis": "ShiftJis", "Utf8": "Utf8", "Utf8Bom": "Utf8", "Utf16Le": "Utf16",
                   "Utf16Be": "Utf16"}
LINE_END = {"ShiftJis": "\r\n", "Utf8": "\n", "Utf8Bom": "\r\n", "Utf16Le": "\r\n", "Utf16Be": "\r\n"}

out = sys.stdout.buffer if sys.argv[1] == "-" else open(sys.argv[1], "wb")
counts = {}


def entry(kind, encoding, problem, line, data, label):
    expected = data.decode(PYTHON_CODEC[encoding]).encode("utf-8") if kind == "honest" else b""
    header = "%s\t%s\t%s\t%d\t%d\t%d\t%s\n" % (kind, LOADER_ENCODING[encoding], problem, line, len(data),
                                              len(expected), label)
    out.write(header.encode("utf-8") + data + expected)
    key = (kind, problem)
    counts[key] = counts.get(key, 0) + 1


def lines_of(window):
    return [q + "\t" + a for q, a in window]


def honest_windows(source, records):
    sizes = (1, 2, 3, 5, 10)
    for size in sizes:
        starts = range(0, len(records) - size + 1, size)
        if SAMPLE:
            starts = sorted(rng.sample(list(starts), min(len(starts), 60 // size + 10)))
        for n, start in enumerate(starts):
            window = records[start:start + size]
            lines = lines_of(window)
            for encoding in ENCODINGS:
                end = LINE_END[encoding]
                text = end.join(lines) + (end if n % 2 == 0 else "")
                entry("honest", encoding, "None", 0, encode(text, encoding),
                      "%s:%d+%d:%s" % (source, start + 1, size, encoding))
            yield lines


MAX_RECORDS = 32767
MAX_BYTES = 64 * 1024 * 1024


def whole_files(source, documents):
    """Each document whole, in every encoding; one of more records than a
    file may hold in files of as many as it may."""
    for name, records in documents:
        for part in range(0, len(records), MAX_RECORDS):
            lines = lines_of(records[part:part + MAX_RECORDS])
            for encoding in ENCODINGS:
                end = LINE_END[encoding]
                entry("honest", encoding, "None", 0, encode(end.join(lines) + end, encoding),
                      "%s-whole:%s+%d:%s" % (source, name, part, encoding))


def joined_files(records, sizes):
    """The records of every source joined into long fields, in files of each
    of sizes bytes or just under, in every encoding."""
    field = 1000  # characters: 32767 records of them fill 64 MiB
    texts, i = [], 0
    for encoding in ENCODINGS:
        for size in sizes:
            end = LINE_END[encoding]
            mark = len(encode("", encoding))
            per_unit = 2 if encoding.startswith("Utf16") else None
            lines, total = [], mark
            while len(lines) < MAX_RECORDS:
                while len(texts) < 2 * (len(lines) + 1):
                    text = ""
                    while len(text) < field:
                        question, answer = records[i % len(records)]
                        text += question + " " + answer + " "
                        i += 1
                    texts.append(text[:field].strip())
                line = texts[2 * len(lines)] + "\t" + texts[2 * len(lines) + 1] + end
                length = 2 * len(line) if per_unit else len(encode(line, encoding))
                if total + length > size:
                    break
                lines.append(line)
                total += length
            entry("honest", encoding, "None", 0, encode("".join(lines), encoding),
                  "joined:%d records, %d bytes:%s" % (len(lines), total, encoding))


def is_ascii(line):
    return all(ord(c) < 0x80 for c in line)


def damaged(source, windows):
    for n, lines in enumerate(windows):
        label = "%s:%d" % (source, n)
        # One stray byte at a character boundary of a random line.
        line = rng.randrange(len(lines))
        at = rng.randrange(len(lines[line]) + 1)
        for encoding, strays in (("Utf8", range(0x80, 0x100)), ("ShiftJis", (0x80, 0xA0, 0xFD, 0xFE, 0xFF))):
            end = LINE_END[encoding].encode()
            before = end.join(encode(l, encoding) for l in lines[:line])
            if line > 0:
                before += end
            text = lines[line]
            data = (before + encode(text[:at], encoding) + bytes([rng.choice(strays)]) + encode(text[at:], encoding)
                    + b"".join(end + encode(l, encoding) for l in lines[line + 1:]))
            entry("damaged", encoding, "BadEncoding", line + 1, data, label + ":stray@%d:%s" % (line + 1, encoding))
        # The last character cut off.
        if not is_ascii(lines[-1][-1]):
            for encoding in ("Utf8", "ShiftJis"):
                data = encode(LINE_END[encoding].join(lines), encoding)
                last = encode(lines[-1][-1], encoding)
                if len(last) > 1:
                    cut = rng.randrange(1, len(last))
                    entry("damaged", encoding, "BadEncoding", len(lines), data[:-cut],
                          label + ":cut%d:%s" % (cut, encoding))


def joined(source, windows):
    for n in range(0, len(windows) - 1, 2):
        first, second = windows[n], windows[n + 1]
        if all(map(is_ascii, first)) or all(map(is_ascii, second)):
            continue
        # ASCII lines read alike in both: the change is at the first that is not.
        change = len(first) + 1 + next(i for i, l in enumerate(second) if not is_ascii(l))
        for a, b in (("Utf8", "ShiftJis"), ("ShiftJis", "Utf8")):
            data = encode("\r\n".join(first) + "\r\n", a) + encode("\r\n".join(second) + "\r\n", b)
            entry("damaged", a, "EncodingChanges", change, data, "%s:%d:joined:%s+%s" % (source, n, a, b))
        # Joined by copying, each with its end-of-file mark: honest.
        data = encode("\r\n".join(first) + "\r\n\x1a\r\n" + "\r\n".join(second) + "\r\n\x1a", "ShiftJis")
        entry("honest", "ShiftJis", "None", 0, data, "%s:%d:joined-with-eof-marks" % (source, n))


sources = [("gettext", gettext_documents), ("man", man_documents), ("dictionary", dictionary_documents)]
found = 0
every = []
for name, make in sources:
    documents = [(n, [r for r in records if encodable(r)]) for n, records in make()]
    documents = [(n, records) for n, records in documents if records]
    records = [r for _, records in documents for r in records]
    print("%s: %d records" % (name, len(records)), file=sys.stderr)
    if not records:
        print("%s: not installed" % name, file=sys.stderr)
        continue
    found += 1
    every += records
    if name != "dictionary":
        if SAMPLE:
            # The largest, which the decoders take in many pieces, and a few more.
            by_size = sorted(documents, key=lambda d: sum(len(q) + len(a) for q, a in d[1]))
            documents = by_size[-6:] + whole_rng.sample(by_size[:-6], min(len(by_size) - 6, 6))
        whole_files(name, documents)
    windows = list(honest_windows(name, records))
    rng.shuffle(windows)
    damaged(name, windows[: (200 if SAMPLE else len(windows))])
    joined(name, windows[: (100 if SAMPLE else len(windows))])

joined_files(every, (2 * 1024 * 1024,) if SAMPLE else (4 * 1024 * 1024, 16 * 1024 * 1024, MAX_BYTES))

# One-word files in half-width katakana, both ways round, in Shift-JIS and UTF-8.
words = sorted(katakana_words(every).items())
if SAMPLE:
    words = rng.sample(words, min(len(words), 600))
for word, english in words:
    half = half_width(word)
    if not half:
        continue
    for text in ((english or "word") + "\t" + half, half + "\t" + (english or word)):
        for encoding in ("ShiftJis", "Utf8"):
            entry("honest", encoding, "None", 0, encode(text + "\r\n", encoding),
                  "katakana:%s:%s" % (text.replace("\t", "|"), encoding))
out.close()
for (kind, problem), count in sorted(counts.items()):
    print("%s %s: %d files" % (kind, problem, count), file=sys.stderr)
sys.exit(0 if found == len(sources) else 2)

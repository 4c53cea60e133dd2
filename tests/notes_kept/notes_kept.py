#!/usr/bin/env python3
"""Checks that `kinmake /G` keeps the notes and accented names of GEDCOM files of today.

Each GEDCOM file (every public file beside the project but the two UTF-16 ones, which
kinmake refuses, and the fixtures named on the command line) is converted with
`kinmake /G SOURCE.GED OUT.KIN` in a fresh folder mapped as C:, standard input from
/dev/null. Then, per file:

a. Note text kept: the note text of the file, read by its header's CHAR, in words, each word
   as code page 437 holds it, is held as often by the KIN file and the record text files the
   run wrote (in any line split): at least 99 % of its characters. The note text is that of
   inline notes in individuals and families (at any level), in the header and in submitter
   records, and of note records that an individual or family points to, with CONC lines
   joined to the line before and `@@` read as one `@`. Notes inside source citations, source
   and repository records, multimedia and `_` tags are dropped by design and left out; so
   are note records that nothing kept points to. The figure is printed per file, with the
   note characters of each place.
b. Accented names: the given names and the surname of every NAME of an individual with a
   letter outside ASCII appear, as code page 437 holds them, in the KIN file's name lines
   (as far as a line of 23 characters holds them).
c. No data-error message for a line of a kind that kinmake drops and counts or takes in
   silently (lines of level 3 or more, source citations and the lines inside them, lines of
   SOUR, REPO, OBJE and NOTE records, multimedia links, `_` tags, CONC lines), and a
   `Kept:` line in the summary when the file has lines that the KIN file has no field for
   (they are kept in the record text files and the records file); the kinds found and the
   summary's lines are printed.
d. Exit code 0, and no files but the KIN file, the record text files and the records file
   (OUT.REC) appear.

Usage: notes_kept.py BIN_DIR PUBLIC_DIR [FIXTURE...]
Exit code 77 when PUBLIC_DIR is not there (the test then counts as skipped).
"""

import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata

SKIPPED = 77
TIME_BOUND = 120  # seconds for one run of kinmake
KEPT_AT_LEAST = 0.99
NAME_ROOM = 23  # characters of a KIN name line's value
REFUSED = {"utf16le.ged", "utf16be.ged"}

# Where note text stands; the first ones must reach the output. A note record that no
# converted line points to keeps its text as comment lines of the KIN file.
KEPT_PLACES = ("note records", "level 1", "level 2", "level 3+", "header", "submitter",
               "other records", "note records pointed to elsewhere", "note records unused")
DROPPED_PLACES = ("source/repository", "citations", "multimedia", "_ tags")
RECORD_TEXT_FILE = re.compile(r"(PER|MAR)\d{5}\.TXT")

# ---------------------------------------------------------------- reading the GEDCOM file


def split_lines(data):
    """The lines of a file as kinmake reads them: a UTF-8 byte-order mark is skipped, code 26
    ends the file, a line ends at CR LF, CR or LF."""
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    data = data.split(b"\x1a", 1)[0]
    lines = re.split(rb"\r\n|\r|\n", data)
    return lines[:-1] if lines and lines[-1] == b"" else lines


Line = collections.namedtuple("Line", "number level xref tag value")


def parse(raw, number):
    """One GEDCOM line (leading blanks allowed), or None when it has no level."""
    match = re.match(rb"\s*(\d+)\s+(?:(@[^@]+@)\s+)?(\S+)(?: (.*))?$", raw, re.S)
    if not match:
        return None
    value = (match.group(4) or b"").rstrip(b"\r\n")
    return Line(number, int(match.group(1)), match.group(2), match.group(3).upper(), value)


def pointer(value):
    return re.fullmatch(rb"@[^@]+@", value.strip()) is not None


# ANSEL: spacing characters, and the marks that stand before the letter they belong to.
ANSEL_SPACING = {
    0xA1: "Ł", 0xA2: "Ø", 0xA3: "Đ", 0xA4: "Þ", 0xA5: "Æ", 0xA6: "Œ", 0xA7: "ʹ", 0xA8: "·",
    0xA9: "♭", 0xAA: "®", 0xAB: "±", 0xAC: "Ơ", 0xAD: "Ư", 0xAE: "ʼ", 0xB0: "ʻ", 0xB1: "ł",
    0xB2: "ø", 0xB3: "đ", 0xB4: "þ", 0xB5: "æ", 0xB6: "œ", 0xB7: "ʺ", 0xB8: "ı", 0xB9: "£",
    0xBA: "ð", 0xBC: "ơ", 0xBD: "ư", 0xBE: "□", 0xBF: "■", 0xC0: "°", 0xC1: "ℓ", 0xC2: "℗",
    0xC3: "©", 0xC4: "♯", 0xC5: "¿", 0xC6: "¡", 0xC7: "ß", 0xC8: "€", 0xCD: "e", 0xCE: "o",
    0xCF: "ß",
}
ANSEL_MARKS = {
    0xE0: "\u0309", 0xE1: "\u0300", 0xE2: "\u0301", 0xE3: "\u0302", 0xE4: "\u0303",
    0xE5: "\u0304", 0xE6: "\u0306", 0xE7: "\u0307", 0xE8: "\u0308", 0xE9: "\u030c",
    0xEA: "\u030a", 0xEB: "\ufe20", 0xEC: "\ufe21", 0xED: "\u0315", 0xEE: "\u030b",
    0xEF: "\u0310", 0xF0: "\u0327", 0xF1: "\u0328", 0xF2: "\u0323", 0xF3: "\u0324",
    0xF4: "\u0325", 0xF5: "\u0333", 0xF6: "\u0332", 0xF7: "\u0326", 0xF8: "\u031c",
    0xF9: "\u032e", 0xFA: "\ufe22", 0xFB: "\ufe23", 0xFC: "\u0338", 0xFE: "\u0313",
}


def decode_ansel(raw):
    text = []
    marks = []
    for byte in raw:
        if byte in ANSEL_MARKS:
            marks.append(ANSEL_MARKS[byte])
            continue
        text.append(chr(byte) if byte < 0x80 else ANSEL_SPACING.get(byte, "\ufffd"))
        text.extend(marks)
        marks = []
    text.extend(marks)
    return unicodedata.normalize("NFC", "".join(text))


def declared_char(lines):
    """The CHAR value of the header, upper case, or None."""
    for line in lines:
        if line is None:
            continue
        if line.level == 0 and line.tag != b"HEAD":
            return None
        if line.level == 1 and line.tag == b"CHAR":
            return line.value.strip().upper().decode("ascii", "replace")
    return None


def decoder(char, data):
    """The function that reads a value of the file into text, by the header's CHAR."""
    if char in ("UTF-8", "UTF8", "UNICODE"):
        name = "utf-8"
    elif char == "ANSEL":
        return decode_ansel
    elif char in ("ANSI", "WINDOWS-1252", "CP1252", "WINDOWS"):
        name = "cp1252"
    elif char in ("IBMPC", "IBM PC", "CP437", "IBM-PC"):
        name = "cp437"
    elif char in ("ASCII", "ANSI X3.4"):
        name = "ascii"
    else:  # no CHAR: UTF-8 when the file is valid UTF-8, else code page 437
        try:
            data.decode("utf-8")
            name = "utf-8"
        except UnicodeDecodeError:
            name = "cp437"
    return lambda raw: unicodedata.normalize("NFC", raw.decode(name, "replace"))


def in_cp437(ch):
    try:
        ch.encode("cp437")
        return True
    except UnicodeEncodeError:
        return False


def as_cp437(text):
    """Text as kinmake writes it: a character code page 437 has stays, any other becomes its
    letter without marks where code page 437 has that letter, else `?`; a mark that did not
    join its letter goes with it, a mark without a letter is `?`."""
    out = []
    for ch in unicodedata.normalize("NFC", text):
        if in_cp437(ch):
            out.append(ch)
        elif unicodedata.combining(ch):
            if not out or out[-1].isspace():
                out.append("?")
        else:
            pieces = unicodedata.normalize("NFD", ch)
            base = pieces[0]
            plain = not unicodedata.combining(base) and all(unicodedata.combining(c) for c in pieces[1:])
            out.append(base if plain and in_cp437(base) else "?")
    return "".join(out)


def lacking(text):
    """The characters of a text that code page 437 does not have."""
    return {ch for ch in text if not in_cp437(ch)}


# ---------------------------------------------------------------- where each line stands


def classify(lines):
    """For each parsed line: its record's kind, its level-1..n ancestors' tags, and whether
    it is inside a source citation, a multimedia link or a `_` tag."""
    placed = []
    stack = []  # (level, tag) of the ancestors within the record
    record = None
    for line in lines:
        if line is None:
            placed.append(None)
            continue
        if line.level == 0:
            record = line.tag
            stack = []
        else:
            while stack and stack[-1][0] >= line.level:
                stack.pop()
        ancestors = [tag for _, tag in stack]
        placed.append({
            "record": record,
            "ancestors": ancestors,
            "citation": record != b"HEAD" and line.level > 0 and b"SOUR" in ancestors + [line.tag],
            "multimedia": line.level > 0 and b"OBJE" in ancestors + [line.tag],
            "underscore": any(t.startswith(b"_") for t in [record] + ancestors + [line.tag]),
        })
        if line.level > 0:
            stack.append((line.level, line.tag))
    return placed


def note_place(line, where):
    """Where an inline note (or a pointer to a note record) stands."""
    record = where["record"]
    if record == b"HEAD":
        return "header"
    if record in (b"SUBM", b"SUBN"):
        return "submitter"
    if record in (b"SOUR", b"REPO"):
        return "source/repository"
    if record == b"OBJE":
        return "multimedia"
    if where["citation"]:
        return "citations"
    if where["multimedia"]:
        return "multimedia"
    if where["underscore"]:
        return "_ tags"
    if record in (b"INDI", b"FAM"):
        return "level 1" if line.level == 1 else "level 2" if line.level == 2 else "level 3+"
    return "other records"


def note_texts(lines, placed, decode):
    """(place, text) of each note: the value with its CONC lines joined without a break and
    its CONT lines after a line break, `@@` read as one `@`. A note record's place says
    whether an individual or family points to it."""
    texts = []
    pointers = collections.defaultdict(set)  # note record -> places that point to it
    records = {}
    i = 0
    while i < len(lines):
        line, where = lines[i], placed[i]
        i += 1
        if line is None or line.tag != b"NOTE":
            continue
        if line.level > 0 and pointer(line.value):
            pointers[line.value.strip()].add(note_place(line, where))
            continue
        text = decode(line.value)
        while i < len(lines) and lines[i] is not None and lines[i].level == line.level + 1 \
                and lines[i].tag in (b"CONT", b"CONC"):
            text += ("\n" if lines[i].tag == b"CONT" else "") + decode(lines[i].value)
            i += 1
        text = text.replace("@@", "@")
        if line.level == 0:
            records[line.xref] = text
        else:
            texts.append((note_place(line, where), text))
    for xref, text in records.items():
        places = pointers.get(xref, set())
        if places & {"level 1", "level 2", "level 3+"}:
            texts.append(("note records", text))
        else:
            texts.append(("note records pointed to elsewhere" if places else "note records unused", text))
    return texts


def in_note(lines, index):
    """True when the line at index is a NOTE or one of a note's CONT/CONC lines."""
    if lines[index].tag == b"NOTE":
        return True
    level = lines[index].level
    for j in range(index - 1, -1, -1):
        other = lines[j]
        if other is None:
            continue
        if other.level == level - 1:
            return other.tag == b"NOTE"
        if other.level < level - 1 or other.tag not in (b"CONT", b"CONC"):
            return False
    return False


def line_kind(lines, placed, index):
    """The kind of line that kinmake /G takes without a data-error message because it drops
    and counts it, or consumes it (note records, CONC), or None."""
    line, where = lines[index], placed[index]
    if line is None:
        return None
    record = where["record"]
    if record in (b"SOUR", b"REPO", b"OBJE", b"NOTE"):
        return f"{record.decode()} record"
    if line.level == 0:
        return "_ tag" if record.startswith(b"_") else None
    if where["citation"]:
        return "source citation"
    if where["multimedia"]:
        return "multimedia link"
    if where["underscore"]:
        return "_ tag"
    if line.tag == b"CONC":
        return "CONC"
    if line.level >= 3:
        return "level 3+"
    return None


def dropped_kind(lines, placed, index):
    """The kind of a line that kinmake /G drops and counts in its summary, or None: as
    line_kind, less note records, CONC lines, note lines of level 3 or more, and lines of
    submitter records (copied as they are)."""
    kind = line_kind(lines, placed, index)
    if kind in (None, "NOTE record", "CONC"):
        return None
    if kind == "level 3+" and (in_note(lines, index) or placed[index]["record"] in (b"SUBM", b"SUBN")):
        return None
    return kind


# ---------------------------------------------------------------- reading the output


def words(text):
    return text.split()


def output_words(folder, kin_name):
    """The words of the KIN file and of every record text file in the folder."""
    found = collections.Counter()
    for name in sorted(os.listdir(folder)):
        if name == kin_name or RECORD_TEXT_FILE.fullmatch(name):
            with open(os.path.join(folder, name), "rb") as f:
                found.update(words(f.read().decode("cp437")))
    return found


def kept_characters(expected, found):
    """Characters of the expected words that the found words hold as often. A `?` of an
    expected word (as kinmake writes a character code page 437 lacks) then matches any
    character of a word found beyond those."""
    kept = 0
    left = collections.Counter()
    for word, count in expected.items():
        held = min(count, found[word])
        kept += held * len(word)
        if count > held:
            left[word] = count - held
    spare = found - expected
    for word, count in left.items():
        if "?" not in word:
            continue
        for other in list(spare):
            while count and spare[other] and same_word(word, other):
                kept += len(word)
                count -= 1
                spare[other] -= 1
    return kept


def kin_names(kin_path):
    """The values of the name lines of each individual of the KIN file."""
    records = []
    with open(kin_path, "rb") as f:
        for raw in split_lines(f.read()):
            text = raw.decode("cp437").strip()
            if text.startswith("0 "):
                records.append([] if text.startswith("0 INDI") else None)
            elif records and records[-1] is not None and text[:6] in ("1 FIRS", "1 MIDD", "1 LAST", "1 AKA "):
                records[-1].append(text[7:].strip())
    return [r for r in records if r]


def same_word(expected, found):
    """Equal words, where a `?` of the expected word matches any character."""
    if "?" not in expected:
        return expected == found
    return re.fullmatch(re.escape(expected).replace(r"\?", "."), found) is not None


def holds_name(values, name_words):
    """True when the name lines of one individual hold each word of a name; a line filled
    to its 23 characters (22 when the cut fell on a blank) holds the words after its last
    one only as far as it goes."""
    lines = [(value.replace("/", " ").split(), len(value) >= NAME_ROOM - 1) for value in values]
    cut_after = set()  # positions of name words that end a full line
    for position, word in enumerate(name_words):
        if any(same_word(word, piece) for pieces, _ in lines for piece in pieces):
            if any(full and pieces and same_word(word, pieces[-1]) for pieces, full in lines):
                cut_after.add(position)
            continue
        if any(full and pieces and same_word(word[:len(pieces[-1])], pieces[-1]) for pieces, full in lines):
            cut_after.add(position)
            continue
        if any(p < position for p in cut_after):
            continue
        return False
    return True


# ---------------------------------------------------------------- one file


def run_kinmake(bin_dir, folder):
    env = {k: v for k, v in os.environ.items() if not k.startswith("KIN_DRIVE_")}
    env["KIN_DRIVE_C"] = folder
    result = subprocess.run([os.path.join(bin_dir, "kinmake"), "/G", "SOURCE.GED", "OUT.KIN"],
                            cwd=folder, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIME_BOUND)
    return result.returncode, result.stdout, result.stderr


def console_lines(console):
    return re.split(rb"\r\n|\r|\n", console)


def error_lines(console):
    """(line number, echoed line) of each data-error message of the console."""
    shown = console_lines(console)
    found = []
    for i, text in enumerate(shown):
        match = re.match(rb"Error at line: +(\d+)", text)
        if match:
            found.append((int(match.group(1)), shown[i - 1] if i else b""))
    return found


def dropped_summary(console):
    return [line.strip().decode("cp437") for line in console_lines(console)
            if line.strip().startswith((b"Dropped:", b"Kept:"))]


def note_figures(lines, placed, decode):
    """Note characters per place, the words expected in the output, and the characters of
    those notes that code page 437 lacks."""
    per_place = collections.Counter()
    expected = collections.Counter()
    missing = set()
    for place, text in note_texts(lines, placed, decode):
        per_place[place] += sum(len(w) for w in words(text))
        if place in KEPT_PLACES:
            missing |= lacking(text)
            expected.update(as_cp437(w) for w in words(text))
    return per_place, expected, missing


def accented_names(lines, placed, decode):
    """(NAME value, its given names and surname in code page 437) of each NAME of an
    individual with a letter outside ASCII."""
    names = []
    for line, where in zip(lines, placed):
        if line is None or line.tag != b"NAME" or line.level != 1 or where["record"] != b"INDI":
            continue
        text = decode(line.value)
        if not any(ord(ch) > 127 and ch.isalpha() for ch in text):
            continue
        given, _, rest = text.partition("/")
        surname = rest.partition("/")[0]
        names.append((text, [as_cp437(w) for w in given.split() + surname.split()]))
    return names


def check_notes(folder, expected, figures):
    found = output_words(folder, "OUT.KIN")
    figures["kept"] = kept_characters(expected, found)
    if figures["total"] and figures["kept"] < KEPT_AT_LEAST * figures["total"]:
        lost = [w for w in expected if found[w] < expected[w]][:8]
        return [f"note text kept: {figures['kept']:,} of {figures['total']:,} characters;"
                f" words lost include {lost}"]
    return []


def check_names(kin_path, names):
    records = kin_names(kin_path)
    lost = [text for text, name_words in names
            if not any(holds_name(values, name_words) for values in records)]
    if lost:
        return [f"{len(lost)} accented names in no individual's name lines, such as {lost[:3]}"]
    return []


def check_errors(console, lines, raw_lines, placed):
    """Problems of the data-error messages: one for lines of a dropped or consumed kind. The
    line the console shows before each message must be the file's line of that number (bytes
    outside ASCII aside, the first 250 characters), so that the kinds found are those of the
    lines the messages are about."""
    problems = []
    wrong = collections.defaultdict(list)  # kind -> (line number, echoed line)
    ascii_only = lambda text: re.sub(rb"[\x80-\xff]+", b"", text.strip())[:250]
    for number, echoed in sorted(set(error_lines(console))):
        index = number - 1
        if not 0 <= index < len(lines):
            problems.append(f"a data error at line {number}, beyond the file's {len(lines)} lines")
            break
        if ascii_only(echoed) != ascii_only(raw_lines[index]):
            problems.append(f"the console shows {echoed[:60]!r} for line {number},"
                            f" the file has {raw_lines[index][:60]!r} there")
            break
        kind = line_kind(lines, placed, index)
        if kind:
            wrong[kind].append((number, echoed))
    if wrong:
        first = min(e for errors in wrong.values() for e in errors)
        problems.append("data errors at lines of kinds that are dropped or consumed: "
                        + ", ".join(f"{len(e):,} {k}" for k, e in sorted(wrong.items()))
                        + f"; the first at line {first[0]}: {first[1][:70]!r}")
    return problems


def check_file(bin_dir, source):
    """The problems found for one file, and its figures."""
    with open(source, "rb") as f:
        data = f.read()
    raw_lines = split_lines(data)
    lines = [parse(raw, n) for n, raw in enumerate(raw_lines, 1)]
    placed = classify(lines)
    char = declared_char(lines)
    decode = decoder(char, data)
    per_place, expected, missing = note_figures(lines, placed, decode)
    dropped = collections.Counter(filter(None, (dropped_kind(lines, placed, i) for i in range(len(lines)))))
    figures = {"char": char or "(none)", "places": per_place, "dropped": dropped, "kept": 0,
               "lacking": "".join(sorted(missing)), "console": b"",
               "total": sum(len(w) * n for w, n in expected.items())}
    problems = []
    with tempfile.TemporaryDirectory(prefix="kin-notes-") as folder:
        shutil.copyfile(source, os.path.join(folder, "SOURCE.GED"))
        code, console, err = run_kinmake(bin_dir, folder)
        figures["console"] = console
        if code != 0:
            problems.append(f"exit code {code}: {err[:200]!r}")
        names = set(os.listdir(folder))
        stray = sorted(n for n in names - {"SOURCE.GED", "OUT.KIN", "OUT.REC"}
                       if not RECORD_TEXT_FILE.fullmatch(n))
        if stray:
            problems.append(f"files that should not be there: {stray}")
        if "OUT.KIN" not in names:
            return problems + ["no KIN file"], figures
        problems += check_notes(folder, expected, figures)
        problems += check_names(os.path.join(folder, "OUT.KIN"), accented_names(lines, placed, decode))
    problems += check_errors(console, lines, raw_lines, placed)
    if dropped and not dropped_summary(console):
        problems.append("no Kept: line in the summary, and the file has "
                        + ", ".join(f"{n:,} lines of {k}" for k, n in sorted(dropped.items())))
    return problems, figures


# ---------------------------------------------------------------- all files


def sources(public_dir, fixtures):
    found = []
    for root, _, names in os.walk(public_dir):
        found += [os.path.join(root, n) for n in names
                  if n.lower().endswith(".ged") and n.lower() not in REFUSED]
    return sorted(found) + list(fixtures)


def report(label, problems, figures):
    total, kept = figures["total"], figures["kept"]
    share = f" ({100 * kept / total:.2f} %)" if total else ""
    print(f"{'FAIL' if problems else 'ok  '} {label}: CHAR {figures['char']}, "
          f"note characters {total:,}, kept {kept:,}{share}")
    places = figures["places"]
    for heading, group in (("kept", KEPT_PLACES), ("dropped by design", DROPPED_PLACES)):
        if any(places[p] for p in group):
            print(f"     note characters {heading}: "
                  + ", ".join(f"{p} {places[p]:,}" for p in group if places[p]))
    if figures["dropped"]:
        print("     lines dropped: " + ", ".join(f"{k} {n:,}" for k, n in sorted(figures["dropped"].items())))
    summary = dropped_summary(figures["console"])
    if summary:
        print("     summary: " + "; ".join(summary))
    lacking = figures["lacking"]
    if lacking:
        letters = "".join(ch for ch in lacking if not unicodedata.combining(ch))
        marks = len(lacking) - len(letters)
        print(f"     {len(lacking)} characters of the notes not in code page 437: {letters[:40]}"
              + (" ..." if len(letters) > 40 else "") + (f" and {marks} marks without their letter" if marks else ""))
    for problem in problems:
        print(f"     {problem}")


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    bin_dir, public_dir, fixtures = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3:]
    if not os.path.isdir(public_dir):
        print(f"no public GEDCOM files at {public_dir}: skipped")
        return SKIPPED
    failed = []
    for source in sources(public_dir, fixtures):
        label = os.path.relpath(source, public_dir) if source.startswith(public_dir) else os.path.basename(source)
        problems, figures = check_file(bin_dir, source)
        report(label, problems, figures)
        if problems:
            failed.append(label)
    print("failed: " + ", ".join(failed) if failed else "every file kept its notes and names")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Counts the facts of GEDCOM files that come back through today's programs: GEDCOM -> KIN ->
GEDCOM 5.5.1.

Each GEDCOM file goes, in a fresh folder mapped as the C: drive and copied in as IN.GED,
through `kinmake IN.GED IN.KIN /G` (standard input from /dev/null) and
`kinexpt IN.KIN BACK.GED /G`, as corpus.py runs them. Then the facts of IN.GED are looked for
in BACK.GED. A fact is one line of a record: its tag path from level 1 (BIRT.DATE,
BIRT.SOUR.PAGE) and its value, CONC and CONT lines joined to the line they continue (CONT
with a newline), runs of blanks folded to one, a GEDCOM 7 leading "@@" (GEDCOM 5: any "@@")
read as "@", SNOTE
read as NOTE.
- Individuals and families are matched by their order: the n-th INDI of the file is the n-th
  individual of IN.KIN that is no placeholder, and kinexpt writes KIN number N as @I<N+1>@
  (@F<N+1>@ for a family). A pointer to an individual or family stands for the record it
  names, a pointer to another record for its identifier, a pointer to no record (@VOID@
  among them) for none.
- Note text of individuals and families (NOTE values, and the text of the note record a NOTE
  pointer names) is compared as words: a note is kept when its words are all among the note
  words of the same record in BACK.GED that no earlier note took.
- Other records (SOUR, REPO, OBJE, SUBM, NOTE, extension records, the header) are matched by
  their kind and identifier and compared by their lines, the record line included. The
  header lines kinexpt writes itself (SOUR, DATE and a TIME beside it, FILE, GEDC, CHAR, SUBM, DEST with the lines
  below them) and the submitter record the header names are not counted.
Facts are compared as multisets per record; text is compared in Unicode's composed form
(ANSEL's marks put after their letter). A lost fact is paired, where it can be, with a fact
of the same tag path that BACK.GED holds in the same record and the file does not: it came
back changed. Those that differ only by accents or by `?` for a letter (KIN files hold code
page 437) are counted apart, and are still lost. Facts of BACK.GED that the file does not
hold are counted as gained.

Then BACK.GED makes a second round trip, in a folder of its own: the GEDCOM file it gives
must be BACK.GED again, line for line, but the header's DATE line (the day of the run).

Per file it prints the facts kept of all, the lost ones by tag path with a few examples
(`"value" -> "what it became"`), and the gained; then the most lost and gained tag paths over
all files.

Usage: facts.py BIN_DIR [--report] [--min PERCENT] GEDCOM_FILE_OR_FOLDER...
       facts.py --self-test
Folders are searched for *.ged files (in any case). Exit code 1 when a file keeps less than
PERCENT of its facts (99 unless told), could not be converted or is not stable; with --report the exit code
is 0 whatever the table shows; 77 when no GEDCOM file was found (the test then counts as
skipped). Files kinmake refuses by design (UTF-16) are listed as refused. --self-test checks
the counting on a small pair of GEDCOM texts.
"""

import collections
import concurrent.futures
import os
import re
import shutil
import sys
import tempfile
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from corpus import (CONVERTER_TIME_BOUND, FOLDS, NOTES_MISSING_EXIT, SKIPPED, TODAY,  # noqa: E402
                    gedcom_files, header_char_set, parse_lines, run, split_lines, text_decoder)

DEFAULT_MIN = 99.0
SHOWN = 3  # examples shown of each lost tag path
PATHS_SHOWN = 12  # lost tag paths shown per file
TOP_PATHS = 10  # lost tag paths shown over all files
EXAMPLE_LENGTH = 60

# Level-1 lines of the header that kinexpt writes itself.
# TIME: a time some programs write beside the header's DATE, at its level.
WRITTEN_HEADER_TAGS = {"SOUR", "DATE", "TIME", "FILE", "GEDC", "CHAR", "SUBM", "DEST"}
FAMILY_KINDS = ("INDI", "FAM")
POINTER = re.compile(r"@[^@#][^@]*@")

# ---------------------------------------------------------------- reading GEDCOM records

Record = collections.namedtuple("Record", "kind xref lines")  # lines: [level, path, value]


def tag_text(raw):
    tag = raw.decode("latin-1")
    return "NOTE" if tag == "SNOTE" else tag


def is_gedcom7(lines):
    gedc = False
    for line in lines:
        if line.level == 0 and line.tag != b"HEAD":
            return False
        if line.level == 1:
            gedc = line.tag == b"GEDC"
        elif line.level == 2 and gedc and line.tag == b"VERS":
            return line.value.strip().startswith(b"7")
    return False


# ANSEL: its spacing characters, and its combining marks, which stand before their letter.
ANSEL_SPACING = {0xA1: "Ł", 0xA2: "Ø", 0xA3: "Đ", 0xA4: "Þ", 0xA5: "Æ", 0xA6: "Œ", 0xA7: "ʹ",
                 0xA8: "·", 0xA9: "♭", 0xAA: "®", 0xAB: "±", 0xAC: "Ơ", 0xAD: "Ư", 0xAE: "ʼ",
                 0xB0: "ʻ", 0xB1: "ł", 0xB2: "ø", 0xB3: "đ", 0xB4: "þ", 0xB5: "æ", 0xB6: "œ",
                 0xB7: "ʺ", 0xB8: "ı", 0xB9: "£", 0xBA: "ð", 0xBC: "ơ", 0xBD: "ư", 0xC0: "°",
                 0xC1: "ℓ", 0xC2: "℗", 0xC3: "©", 0xC4: "♯", 0xC5: "¿", 0xC6: "¡", 0xC7: "ß",
                 0xCF: "ß"}
ANSEL_MARKS = dict(zip(range(0xE0, 0xFC), "\u0309\u0300\u0301\u0302\u0303\u0304\u0306\u0307"
                       "\u0308\u030c\u030a\ufe20\ufe21\u0315\u030b\u0310\u0327\u0328\u0323"
                       "\u0324\u0325\u0333\u0332\u0326\u031c\u032e\ufe22\ufe23"))
ANSEL_MARKS[0xFE] = "\u0313"


def decode_ansel(raw):
    """ANSEL text with its marks after their letter, composed where Unicode can."""
    text = []
    marks = []
    for byte in raw:
        if byte in ANSEL_MARKS:
            marks.append(ANSEL_MARKS[byte])
            continue
        text.append(chr(byte) if byte < 0x80 else ANSEL_SPACING.get(byte, "\ufffd"))
        text += marks
        marks = []
    return unicodedata.normalize("NFC", "".join(text + marks))


def gedcom_records(data):
    """The records of a GEDCOM file's bytes, TRLR left out. Each line is [level, tag path,
    value]: the path of a level-0 line is the record's kind, that of a deeper line the tags
    from level 1 down; CONC and CONT lines are joined to the line they continue."""
    raw_lines = split_lines(data)
    lines = parse_lines(raw_lines)
    char = header_char_set(lines)
    decode = decode_ansel if char == "ANSEL" else text_decoder(char, raw_lines)
    seven = is_gedcom7(lines)
    records = []
    record = None
    open_lines = []  # the line open at each level, from level 0
    for line in lines:
        value = unicodedata.normalize("NFC", decode(line.value))
        if seven and value.startswith("@@"):
            value = value[1:]
        elif not seven and "@@" in value:
            value = value.replace("@@", "@")  # GEDCOM 5 doubles every at sign of a text
        tag = tag_text(line.tag)
        if line.level == 0:
            record = None
            if tag == "TRLR":
                continue
            xref = line.xref.decode("latin-1") if line.xref else None
            entry = [0, tag, value]
            record = Record(tag, xref, [entry])
            records.append(record)
            open_lines = [entry]
            continue
        if record is None:
            continue
        if tag in ("CONC", "CONT") and 0 < line.level <= len(open_lines):
            target = open_lines[line.level - 1]
            target[2] += ("\n" if tag == "CONT" else "") + value
            continue
        del open_lines[line.level:]
        path = tag if len(open_lines) < 2 else open_lines[-1][1] + "." + tag
        entry = [line.level, path, value]
        record.lines.append(entry)
        open_lines.append(entry)
    return records


# ---------------------------------------------------------------- the KIN file's numbers

KIN_RECORD = re.compile(r"0 (INDI|FAM) ( ?)\s*(\d+)\s*$")


def kin_numbers(kin_text):
    """{"INDI": [numbers], "FAM": [numbers]} of the KIN records that are no placeholders, in
    the order of the file. A placeholder individual has the one line "1 LAST *****", a
    placeholder family stands on a record line with one blank before its number."""
    numbers = {kind: [] for kind in FAMILY_KINDS}
    current = None  # [kind, number, lines, placeholder line]
    records = []
    for line in kin_text.splitlines():
        match = KIN_RECORD.match(line)
        if match or line.startswith("0 "):
            current = None
        if match:
            kind = match.group(1)
            placeholder_line = kind == "FAM" and not match.group(2)
            current = [kind, int(match.group(3)), [], placeholder_line]
            records.append(current)
        elif current is not None:
            current[2].append(line.rstrip())
    for kind, number, lines, placeholder_line in records:
        placeholder = placeholder_line if kind == "FAM" else lines == ["1 LAST *****"]
        if not placeholder:
            numbers[kind].append(number)
    return numbers


# ---------------------------------------------------------------- the facts of a file


def fold_blanks(value):
    return re.sub(r"[ \t]+", " ", value).strip(" \t")


class Facts:
    """The facts of one file, by record key: `lines[key]` counts (path, value), `notes[key]`
    lists (path, words) of the individual's or family's notes."""

    def __init__(self):
        self.lines = collections.defaultdict(collections.Counter)
        self.notes = collections.defaultdict(list)


def key_text(key):
    """A record key as a pointer to the record is shown: kind and identifier, or the record's
    place among its kind when it has no identifier."""
    if len(key) == 3:
        kind, index, xref = key
        return f"{kind} {xref}" if xref else f"{kind} #{index}"
    return " ".join(key)


# kinexpt /G gives a kept record whose identifier has the form of its own ("@U1@", "@I5@",
# "@F2@") a "K" after the "@" ("@KU1@"): the record is the one of that identifier.
RENAMED = re.compile(r"@K(U1|[IF]\d+)@")


def own_identifier(xref, renamed):
    """The identifier a record had in the file: renamed ones of BACK.GED as they were."""
    match = renamed and xref is not None and RENAMED.fullmatch(xref)
    return f"@{match.group(1)}@" if match else xref


def record_keys(records, family_key, renamed=False):
    """The key of each record: family_key(kind, index among its kind, xref) for individuals
    and families, (kind, xref) for the others, (kind, "#n") for the n-th of a kind without
    identifier."""
    keys = []
    counts = collections.Counter()
    for record in records:
        index = counts[record.kind]
        counts[record.kind] += 1
        if record.kind in FAMILY_KINDS:
            keys.append(family_key(record.kind, index, record.xref))
        elif record.xref is None:
            keys.append((record.kind, f"#{index}"))
        else:
            keys.append((record.kind, own_identifier(record.xref, renamed)))
    return keys


def header_submitters(records):
    """The submitter the header names, else the file's first submitter record: kinexpt /G
    writes that one as its own, @U1@."""
    named = {line[2].strip() for record in records if record.kind == "HEAD"
             for line in record.lines if line[0] == 1 and line[1] == "SUBM"}
    if named:
        return named
    first = next((r.xref for r in records if r.kind == "SUBM" and r.xref), None)
    return {first} if first else set()


def file_facts(records, keys):
    """The facts of the records, each record under its key (see record_keys)."""
    by_xref = {}
    for record, key in zip(records, keys):
        if record.xref is not None:
            by_xref.setdefault(record.xref, (record, key))
    submitters = header_submitters(records)
    facts = Facts()

    def identity(value):
        if value in submitters:
            return "-> the submitter"
        pointed = by_xref.get(value)
        return "-> " + (key_text(pointed[1]) if pointed else "no record")

    for record, key in zip(records, keys):
        if record.kind == "SUBM" and record.xref in submitters:
            continue
        in_family = record.kind in FAMILY_KINDS
        skipping_below = None  # the level of a written header line whose lines are left out
        for level, path, value in record.lines:
            if skipping_below is not None and level > skipping_below:
                continue
            skipping_below = None
            if record.kind == "HEAD" and level == 0:
                continue
            if record.kind == "HEAD" and level == 1 and path in WRITTEN_HEADER_TAGS:
                skipping_below = level
                continue
            if in_family and level == 0:
                continue
            value = value.strip(" \t")
            pointer = level > 0 and POINTER.fullmatch(value)
            if in_family and path.split(".")[-1] == "NOTE":
                text = value
                if pointer and value in by_xref and by_xref[value][0].kind == "NOTE":
                    text = by_xref[value][0].lines[0][2]
                    pointer = False
                if not pointer:
                    facts.notes[key].append((path, tuple(text.split())))
                    continue
            facts.lines[key][(path, identity(value) if pointer else fold_blanks(value))] += 1
    return facts


# ---------------------------------------------------------------- comparing


def base_letters(ch):
    """A letter without its accents; a Latin letter that Unicode does not split (ł, ø) as the
    letter it starts with."""
    return "".join(c for c in unicodedata.normalize("NFKD", ch)
                   if not unicodedata.combining(c)).translate(FOLDS)


def same_but_letters(original, back):
    """True when `back` is `original` with accents dropped or with `?` for letters outside
    ASCII, as code page 437 may bring them back; a run of `?` stands for a run of such
    letters, since a mark that joins them may be a `?` of its own. Marks that Unicode cannot
    compose with their letter are passed over."""
    original, back = ("".join(ch for ch in unicodedata.normalize("NFC", text)
                              if not unicodedata.combining(ch)) for text in (original, back))
    reached = {0}  # the lengths of the beginnings of `original` that `back` so far stands for
    for ch in back:
        following = set()
        for i in reached:
            if i == len(original):
                continue
            if ch == "?" and ord(original[i]) > 127:
                j = i
                while j < len(original) and ord(original[j]) > 127:
                    j += 1
                    following.add(j)
            elif base_letters(original[i]) == base_letters(ch):
                following.add(i + 1)
        reached = following
        if not reached:
            return False
    return len(original) in reached


def take_alike(spare, value):
    """The first value of the list `spare` that is `value` but for letters, taken from it; or
    None."""
    for i, other in enumerate(spare):
        if same_but_letters(value, other):
            return spare.pop(i)
    return None


def take_words(pool, words):
    """True, and the words taken from the pool, when all of them are in it."""
    needed = collections.Counter(words)
    if any(pool[word] < count for word, count in needed.items()):
        return False
    pool.subtract(needed)
    return True


def compare_notes(notes, others):
    """(kept notes, lost notes) of `notes` against the words of `others`."""
    pool = collections.Counter(word for _, words in others for word in words)
    kept, lost = [], []
    for note in notes:
        (kept if take_words(pool, note[1]) else lost).append(note)
    return kept, lost, pool


def compare(original, back):
    """{"facts", "kept", "lost": [(path, value, what it became or None)], "letters": count of
    lost facts that differ only by letters, "gained": [(path, value)]} of two Facts; paths
    begin with the record's kind. A lost fact became a gained fact of the same path and record
    (each taken once): first one that differs only by letters, else the first left."""
    result = {"facts": 0, "kept": 0, "lost": [], "letters": 0, "gained": []}
    keys = set(original.lines) | set(original.notes) | set(back.lines) | set(back.notes)
    for key in sorted(keys, key=str):
        kind = key[0]
        have = original.lines.get(key, collections.Counter())
        got = back.lines.get(key, collections.Counter())
        lost = have - got
        gained = got - have
        result["facts"] += sum(have.values())
        result["kept"] += sum((have & got).values())
        spare = collections.defaultdict(list)  # path -> gained values
        for (path, value), count in gained.items():
            spare[path] += [value] * count
        lost_values = [(path, value) for (path, value), count in sorted(lost.items())
                       for _ in range(count)]
        became = [take_alike(spare[path], value) for path, value in lost_values]
        result["letters"] += sum(1 for value in became if value is not None)
        for (path, value), alike in zip(lost_values, became):
            if alike is None and spare[path]:
                alike = spare[path].pop(0)
            result["lost"].append((f"{kind} {path}", value, alike))
        result["gained"] += [(f"{kind} {path}", value) for (path, value), count in
                             sorted(gained.items()) for _ in range(count)]

        notes, back_notes = original.notes.get(key, []), back.notes.get(key, [])
        kept_notes, lost_notes, pool = compare_notes(notes, back_notes)
        result["facts"] += len(notes)
        result["kept"] += len(kept_notes)
        _, gained_notes, _ = compare_notes(back_notes, notes)
        spare_notes = [" ".join(words) for _, words in gained_notes]
        spare_words = list(pool.elements())
        for path, words in lost_notes:
            missing = collections.Counter(words) - collections.Counter(spare_words)
            if all(take_alike(spare_words, word) is not None for word in missing.elements()):
                result["letters"] += 1
            became = spare_notes.pop(0) if spare_notes else None
            result["lost"].append((f"{kind} {path}", " ".join(words), became))
        result["gained"] += [(f"{kind} {path}", " ".join(words)) for path, words in gained_notes]
    return result


def compare_files(original_data, kin_text, back_data):
    """The comparison of a GEDCOM file with BACK.GED, by way of the KIN file's numbers, and
    the problems of matching the records."""
    records = gedcom_records(original_data)
    back_records = gedcom_records(back_data)
    numbers = kin_numbers(kin_text)
    problems = []
    back_index = {}  # (kind, xref of BACK.GED) -> index among the file's records of its kind
    letter = {"INDI": "I", "FAM": "F"}
    for kind in FAMILY_KINDS:
        count = sum(1 for r in records if r.kind == kind)
        if count != len(numbers[kind]):
            problems.append(f"the KIN file holds {len(numbers[kind])} {kind} records that are "
                            f"no placeholders for {count} of the file: matched by order")
        for index, number in enumerate(numbers[kind][:count]):
            back_index[(kind, f"@{letter[kind]}{number + 1}@")] = index

    keys = record_keys(records, lambda kind, index, xref: (kind, index, xref))
    xrefs = {(key[0], key[1]): key[2] for key in keys if len(key) == 3}
    unmatched = collections.Counter()

    def back_key(kind, index, xref):
        found = back_index.get((kind, xref))
        if found is None:
            unmatched[kind] += 1
            return (kind, "BACK.GED", xref)
        return (kind, found, xrefs[(kind, found)])

    back_keys = record_keys(back_records, back_key, renamed=True)
    for kind, count in unmatched.items():
        problems.append(f"{count} {kind} records of BACK.GED match no record of the file")
    return compare(file_facts(records, keys), file_facts(back_records, back_keys)), problems


# ---------------------------------------------------------------- one file


def check_file(bin_dir, label, source):
    """The figures and problems of one file."""
    result = {"label": label, "refused": False, "problems": []}
    with tempfile.TemporaryDirectory(prefix="kin-facts-") as work:
        drive = os.path.join(work, "c")
        os.makedirs(drive)
        shutil.copyfile(source, os.path.join(drive, "IN.GED"))
        env = {k: v for k, v in os.environ.items() if not k.startswith("KIN_DRIVE_")}
        env.update(KIN_DRIVE_C=drive, KIN_TODAY=TODAY)
        try:
            check_in_folder(bin_dir, drive, env, result)
        except Exception as error:  # a fault of this script: shown in the file's line
            result["problems"].append(f"the check itself failed: {error!r}")
    return result


def ended(program, code):
    return f"{program} ran out of time" if code is None else f"{program} exit {code}"


def check_in_folder(bin_dir, drive, env, result):
    code, out = run([os.path.join(bin_dir, "kinmake"), "IN.GED", "IN.KIN", "/G"], drive, env,
                    CONVERTER_TIME_BOUND)
    if code == 1 and b"UTF-16" in out:
        result["refused"] = True
        return
    if code != 0:
        result["problems"].append(ended("kinmake", code))
        return
    code, out = run([os.path.join(bin_dir, "kinexpt"), "IN.KIN", "BACK.GED", "/G"], drive, env,
                    CONVERTER_TIME_BOUND)
    back = os.path.join(drive, "BACK.GED")
    if (code != 0 and code != NOTES_MISSING_EXIT) or not os.path.exists(back):
        result["problems"].append(ended("kinexpt", code))
        return
    with open(os.path.join(drive, "IN.GED"), "rb") as f:
        original = f.read()
    with open(os.path.join(drive, "IN.KIN"), "rb") as f:
        kin_text = f.read().decode("cp437")
    with open(back, "rb") as f:
        back_data = f.read()
    figures, problems = compare_files(original, kin_text, back_data)
    result.update(figures)
    result["problems"] += problems
    result["stable"] = second_trip_same(bin_dir, drive, env, back_data, result)


def without_header_date(data):
    """The lines of a GEDCOM file but the header's DATE line (and its TIME) of the run."""
    lines = data.split(b"\r\n")
    kept = []
    in_header = False
    in_date = False
    for line in lines:
        if line.startswith(b"0 "):
            in_header = line.startswith(b"0 HEAD")
        if in_header and line.startswith(b"1 "):
            in_date = line.startswith(b"1 DATE")
        if not (in_header and in_date):
            kept.append(line)
    return kept


def second_trip_same(bin_dir, drive, env, back_data, result):
    """A second round trip of BACK.GED, in a folder of its own, gives the same file."""
    second = os.path.join(drive, "SECOND")
    os.makedirs(second)
    with open(os.path.join(second, "BACK.GED"), "wb") as f:
        f.write(back_data)
    env = dict(env, KIN_DRIVE_C=second)
    code, _ = run([os.path.join(bin_dir, "kinmake"), "BACK.GED", "IN.KIN", "/G"], second, env,
                  CONVERTER_TIME_BOUND)
    if code != 0:
        result["problems"].append("second trip: " + ended("kinmake", code))
        return False
    os.rename(os.path.join(second, "BACK.GED"), os.path.join(second, "FIRST.GED"))
    code, _ = run([os.path.join(bin_dir, "kinexpt"), "IN.KIN", "BACK.GED", "/G"], second, env,
                  CONVERTER_TIME_BOUND)
    if code != 0 and code != NOTES_MISSING_EXIT:
        result["problems"].append("second trip: " + ended("kinexpt", code))
        return False
    with open(os.path.join(second, "BACK.GED"), "rb") as f:
        again = without_header_date(f.read())
    before = without_header_date(back_data)
    if again == before:
        return True
    differing = [(a, b) for a, b in zip(before, again) if a != b]
    first = differing[0] if differing else (b"", b"")
    result["problems"].append(
        f"second trip differs: {len(before)} lines against {len(again)}, first "
        f"{first[0][:60]!r} -> {first[1][:60]!r}")
    return False


# ---------------------------------------------------------------- the table


def kept_percent(result):
    return 100.0 if result["facts"] == 0 else 100.0 * result["kept"] / result["facts"]


def shown_value(value):
    text = value.replace("\n", "\\n")
    return '"' + (text if len(text) <= EXAMPLE_LENGTH else text[:EXAMPLE_LENGTH - 3] + "...") + '"'


def by_path(facts):
    """[(path, count, [(value, what it became or None)])] of lost or gained facts, most
    frequent first."""
    grouped = collections.defaultdict(list)
    for path, value, *became in facts:
        grouped[path].append((value, became[0] if became else None))
    return sorted(((path, len(values), values) for path, values in grouped.items()),
                  key=lambda item: (-item[1], item[0]))


def path_line(path, count, values, what):
    """`path: N lost (M changed), e.g. "value" -> "what it became", ...`"""
    changed = sum(1 for _, became in values if became is not None)
    distinct = list(dict.fromkeys(values))[:SHOWN]
    shown = ", ".join(shown_value(value) + ("" if became is None else " -> " + shown_value(became))
                      for value, became in distinct)
    changed_text = f" ({changed} changed)" if changed else ""
    return f"{path}: {count} {what}{changed_text}, e.g. {shown}"


COLUMNS = ("file", "facts", "kept", "kept %", "lost", "changed", "letters", "gained", "stable",
           "result")


def row(result, minimum):
    if result["refused"]:
        return [result["label"]] + ["-"] * 8 + ["refused (UTF-16)"]
    if "facts" not in result:
        return [result["label"]] + ["-"] * 8 + ["FAIL"]
    known = os.path.basename(result["label"]) in KNOWN_LOSSES
    failed = file_failed(result, minimum)
    changed = sum(1 for *_, became in result["lost"] if became is not None)
    return [result["label"], str(result["facts"]), str(result["kept"]),
            f"{kept_percent(result):.1f}", str(len(result["lost"])), str(changed),
            str(result["letters"]), str(len(result["gained"])),
            "yes" if result.get("stable") else "no",
            "FAIL" if failed else "known" if known and (kept_percent(result) < minimum or not result.get("stable")) else "ok"]


# Files whose loss has a cause that the README names, and that cannot be mended without
# changing what kinexpt writes for every note: shown, but no failure.
KNOWN_LOSSES = {
    "escapes.ged": "a note whose text holds two at signs in a row (GEDCOM 7's literal @@): "
                   "GEDCOM 5.5.1 reads @@ as one @, so such a text changes on each round trip",
}


def file_failed(result, minimum):
    """Fewer facts kept than the minimum, no facts compared, or a second trip that differs."""
    if result["refused"] or os.path.basename(result["label"]) in KNOWN_LOSSES:
        return False
    return "facts" not in result or kept_percent(result) < minimum or not result.get("stable")


def print_table(results, minimum):
    rows = [list(COLUMNS)] + [row(r, minimum) for r in results]
    widths = [max(len(r[i]) for r in rows) for i in range(len(COLUMNS))]
    for cells, result in zip(rows, [None] + results):
        print("  ".join(c.ljust(w) for c, w in zip(cells, widths)).rstrip())
        if result is None:
            continue
        for problem in result["problems"]:
            print(f"    {problem}")
        if os.path.basename(result["label"]) in KNOWN_LOSSES:
            print(f"    known: {KNOWN_LOSSES[os.path.basename(result['label'])]}")
        paths = by_path(result.get("lost", []))
        for path, count, values in paths[:PATHS_SHOWN]:
            print("    " + path_line(path, count, values, "lost"))
        if len(paths) > PATHS_SHOWN:
            rest = sum(count for _, count, _ in paths[PATHS_SHOWN:])
            print(f"    ... {len(paths) - PATHS_SHOWN} more tag paths, {rest} facts")


def print_totals(results):
    counted = [r for r in results if "facts" in r]
    facts = sum(r["facts"] for r in counted)
    kept = sum(r["kept"] for r in counted)
    print()
    print(f"{len(results)} files: {len(counted)} compared, "
          f"{sum(1 for r in results if r['refused'])} refused by design, "
          f"{len(results) - len(counted) - sum(1 for r in results if r['refused'])} not converted")
    percent = 100.0 * kept / facts if facts else 100.0
    changed = sum(1 for r in counted for *_, became in r["lost"] if became is not None)
    print(f"facts kept: {kept}/{facts} ({percent:.1f}%); of the lost {changed} came back "
          f"changed, {sum(r['letters'] for r in counted)} of them only by letters; "
          f"{sum(len(r['gained']) for r in counted)} gained")
    for facts_of, what in (("lost", "lost"), ("gained", "gained")):
        paths = by_path([fact for r in counted for fact in r[facts_of]])
        if paths:
            print(f"most {what} tag paths over all files:")
            for path, count, values in paths[:TOP_PATHS]:
                print("  " + path_line(path, count, values, what))


# ---------------------------------------------------------------- the self-test

# A file and what today's programs might make of it: each fact's fate is written beside it.
SELF_TEST_ORIGINAL = """\
0 HEAD
1 SOUR Other program
1 SUBM @U9@
1 GEDC
2 VERS 5.5.1
1 CHAR UTF-8
1 NOTE A header note
0 @U9@ SUBM
1 NAME Somebody
0 @I1@ INDI
1 NAME Anna  /Łęcka/
1 BIRT
2 DATE 1 JAN 1900
2 SOUR @S1@
3 PAGE p.  12
1 NOTE First words o
2 CONC f a note
2 CONT on two lines
1 NOTE @N1@
1 FAMS @F2@
0 @I3@ INDI
1 NAME Ben /Lost/
1 NOTE words left over
1 FAMC @F2@
1 DEAT
2 DATE 2 FEB 1950
0 @F2@ FAM
1 HUSB @I3@
1 WIFE @I1@
1 CHIL @I3@
1 MARR Y
0 @S1@ SOUR
1 TITL A source
2 CONT of two lines
0 @N1@ NOTE Shared note text
0 TRLR
"""
# IN.KIN: @I1@ is 00000, a placeholder 00001, @I3@ 00002; two placeholder families, then @F2@
# as family 00002 (today kinmake would number it 00001: placeholders are shown here as well).
SELF_TEST_KIN = """\
0 HEAD
0 INDI 00000
1 LAST Lecka
0 INDI 00001
1 LAST *****
0 INDI 00002
1 LAST Lost
0 FAM 00000
0 FAM 00001
0 FAM  00002
1 HUSB 00002
0 TRLR
"""
SELF_TEST_BACK = """\
0 HEAD
1 SOUR KINEXPT
1 SUBM @U1@
1 CHAR UTF-8
0 @I1@ INDI
1 NAME Anna /??cka/
1 BIRT
2 DATE 1 JAN 1900
2 SOUR @S1@
3 PAGE p. 12
1 NOTE First words
2 CONC  of a note on two lines
1 NOTE Shared
2 CONT note text
1 FAMS @F3@
0 @I3@ INDI
1 NAME Ben /Lost/
1 NOTE words
1 FAMC @F1@
1 EVEN gained
1 BURI
2 DATE 2 FEB 1950
0 @F3@ FAM
1 HUSB @I3@
1 WIFE @I1@
1 CHIL @I1@
1 MARR Y
0 @S1@ SOUR
1 TITL A sou
2 CONC rce
2 CONT of two lines
0 @U1@ SUBM
1 NAME Unknown submitter
0 TRLR
"""

SELF_TEST_LOST = sorted([
    ("HEAD NOTE", "A header note", None),  # the header note
    ("INDI NAME", "Anna /Łęcka/", "Anna /??cka/"),  # ? for ł and ę: counted apart
    ("INDI NOTE", "words left over", None),  # only "words" came back
    # @F1@ of BACK.GED is a placeholder left out: no record
    ("INDI FAMC", "-> FAM @F2@", "-> no record"),
    ("INDI DEAT", "", None),  # the death and its date came back as a burial
    ("INDI DEAT.DATE", "2 FEB 1950", None),
    ("FAM CHIL", "-> INDI @I3@", "-> INDI @I1@"),  # the child came back as the wife
    ("NOTE NOTE", "Shared note text", None),  # the note record (its words came back inline)
])
SELF_TEST_GAINED = sorted([
    ("INDI NAME", "Anna /??cka/"),
    ("INDI FAMC", "-> no record"),
    ("INDI EVEN", "gained"),
    ("INDI BURI", ""),
    ("INDI BURI.DATE", "2 FEB 1950"),
    ("FAM CHIL", "-> INDI @I1@"),
])


# A GEDCOM 7 file: a leading "@@" stands for "@", an SNOTE is a NOTE of GEDCOM 5.5.1.
SELF_TEST_SEVEN = """\
0 HEAD
1 GEDC
2 VERS 7.0
0 @I1@ INDI
1 SNOTE @N1@
1 NOTE @@home and away
1 FAMS @VOID@
0 @N1@ SNOTE Shared
0 TRLR
"""
SELF_TEST_SEVEN_BACK = """\
0 HEAD
1 GEDC
2 VERS 5.5.1
0 @I1@ INDI
1 NOTE @N1@
1 NOTE @home and
2 CONT away
1 FAMS @F9@
0 @N1@ NOTE Shared
0 TRLR
"""

# (what the case shows, the file, IN.KIN, BACK.GED, the figures expected). The first case's
# facts: the header NOTE; NAME, BIRT, BIRT.DATE, BIRT.SOUR, BIRT.SOUR.PAGE, NOTE, the shared
# note, FAMS of @I1@; NAME, NOTE, FAMC, DEAT, DEAT.DATE of @I3@; HUSB, WIFE, CHIL, MARR; the
# source's record line and TITL; the note record's line.
SELF_TEST_CASES = [
    ("a file of each kind of fact", SELF_TEST_ORIGINAL, SELF_TEST_KIN, SELF_TEST_BACK,
     {"facts": 21, "kept": 13, "letters": 1, "lost": SELF_TEST_LOST, "gained": SELF_TEST_GAINED,
      "problems": []}),
    ("GEDCOM 7 escapes, SNOTE and @VOID@", SELF_TEST_SEVEN, "0 HEAD\n0 INDI 00000\n0 TRLR\n",
     SELF_TEST_SEVEN_BACK, {"facts": 4, "kept": 4, "lost": [], "gained": [], "problems": []}),
    ("ANSEL marks before their letter", b"0 HEAD\n1 CHAR ANSEL\n0 @I1@ INDI\n"
     b"1 NAME Jos\xe2e /Mu\xe4noz/\n0 TRLR\n", "0 HEAD\n0 INDI 00000\n0 TRLR\n",
     "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Jose\u0301 /Muñoz/\n0 TRLR\n",
     {"facts": 1, "kept": 1, "lost": [], "gained": []}),
    ("a KIN file of fewer individuals than the file", SELF_TEST_ORIGINAL,
     SELF_TEST_KIN.replace("0 INDI 00002\n1 LAST Lost\n", ""), SELF_TEST_BACK,
     {"problems": ["the KIN file holds 1 INDI records that are no placeholders for 2 of the "
                   "file: matched by order", "1 INDI records of BACK.GED match no record of the "
                   "file"]}),
]


def self_test():
    """Checks the counting on the cases of SELF_TEST_CASES; 0 when it is right."""
    wrong = []
    for what, original, kin_text, back, expected in SELF_TEST_CASES:
        figures, problems = compare_files(
            original if isinstance(original, bytes) else original.encode("utf-8"), kin_text,
            back.encode("utf-8"))
        actual = dict(figures, problems=problems, lost=sorted(figures["lost"]),
                      gained=sorted(figures["gained"]))
        wrong += [f"{what}: {name} {actual[name]!r}, expected {value!r}"
                  for name, value in expected.items() if actual[name] != value]
    for line in wrong:
        print(line)
    print("self-test " + ("failed" if wrong else "passed"))
    return 1 if wrong else 0


# ---------------------------------------------------------------- main


def parse_arguments(args):
    """(bin_dir, report, minimum, sources), or None for a wrong call."""
    if not args or args[0].startswith("--"):
        return None
    bin_dir = os.path.abspath(args[0])
    report = False
    minimum = DEFAULT_MIN
    sources = []
    rest = args[1:]
    while rest:
        argument = rest.pop(0)
        if argument == "--report":
            report = True
        elif argument == "--min":
            if not rest:
                return None
            try:
                minimum = float(rest.pop(0))
            except ValueError:
                return None
        elif argument.startswith("--"):
            return None
        elif os.path.exists(argument):
            sources += gedcom_files(argument)
        else:
            print(f"no such file or folder: {argument} (left out)")
    return bin_dir, report, minimum, sources


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    parsed = parse_arguments(sys.argv[1:])
    if parsed is None:
        print(__doc__)
        return 2
    bin_dir, report, minimum, sources = parsed
    if not sources:
        print("no GEDCOM files found: skipped")
        return SKIPPED
    order = sorted(range(len(sources)), key=lambda i: -os.path.getsize(sources[i][1]))
    futures = [None] * len(sources)
    with concurrent.futures.ProcessPoolExecutor(max_workers=os.cpu_count()) as pool:
        for i in order:
            futures[i] = pool.submit(check_file, bin_dir, *sources[i])
        results = [future.result() for future in futures]
    print_table(results, minimum)
    print_totals(results)
    failed = any(file_failed(r, minimum) for r in results)
    return 0 if report or not failed else 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Round trips GEDCOM -> KIN -> GEDCOM -> KIN as a property over real and generated files.

For each GEDCOM file: kinmake writes FIRST.KIN, kinexpt writes BACK.GED from it, and kinmake
reads BACK.GED again in another folder into SECOND.KIN. Every run must end with exit code 0
within the time bound, kinexpt must skip no line of a KIN file that kinmake wrote (except
lines of level 3 or more that kinmake copied inside submitter records), no file may appear
but the announced ones, the input must stay as it was, and SECOND.KIN must equal FIRST.KIN
except for the differences that the two converters make by design, each named below.

Usage: roundtrip.py BIN_DIR [--lineage] (--public DIR | --generated GENERATOR COUNT | --kin FILE)
With --kin the round trip starts from a KIN file: kinexpt, then kinmake, and the KIN file
kinmake writes must equal the first, every carried field included.
With --lineage kinexpt writes lineage-linked GEDCOM 5.5.1 (/G), and the differences that
form makes by design are named too (the LINEAGE_DIFFERENCES below).
Exit code 77 when the public files are not there (the test then counts as skipped).
"""

import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata

TIME_BOUND = 120  # seconds for one run of a converter
SKIPPED = 77

# Differences the converters make by design; each normalisation below names one of them.
DIFFERENCES = {
    "refused without /G": "identifiers that are no record numbers in file order: links would "
                          "name other records, so kinmake refuses the file without /G",
    "header": "the header lines: source, file names and date are those of the last run",
    "submitter": "submitter records: kinmake reads its own record line of a submitter back as an unknown record",
    "event value": "the values of event lines: kinexpt drops them",
    "comment": "comment and empty lines",
    "family notes": "the FILE and other note lines of families: their notes leave through marriage note files",
    "placeholder family": "placeholder families come back as families without lines, written with two blanks",
    "crowded fields": "a record with more carried lines than fields keeps its text file, which holds them all, and names it instead",
    "alias": "alias lines of unsplittable names come back at the end of the record, without leading blanks",
    "no surname": "names without a surname: kinexpt writes no slashes, and kinmake then reads the last given name as the surname",
    "name words": "surnames with blanks regroup their words into the name lines",
    "place pieces": "the words of a place can move between detail, county and region lines: the second reading searches the rebuilt value, which puts the detail first",
    "reference": "references that were no numbers come back as the first record",
    "long place": "places whose rebuilt value exceeds 63 characters",
}

# Differences that kinexpt /G makes by design, on top of those above.
LINEAGE_DIFFERENCES = {
    "left out": "placeholder and deleted records and the links to them, and links that are no record numbers, are left out; gaps and families left without lines come back as placeholders",
    "later markers": "a marked line of a record text file beyond the nine that kinmake reads carried fields from comes among them when the lines before it come back as fields, and becomes that event's note or alias",
    "notes inline": "one-line notes and footnotes are plain notes, and come back in the record text file",
    "text file": "FILE lines name the record text file the second kinmake wrote",
    "circa": "a circa date is ABT and comes back as Abt",
    "no qualifier": "the codes 000, 014 and 015 are plain dates and come back as 000 when the date is whole, else 015",
    "date phrase": "dates GEDCOM cannot hold (no whole year, a day without its month, no such day) come back as kinmake reads the interpreted date or phrase",
    "no date": "a date of which nothing is known has no DATE line",
    "originals": "dates that the record's text file kept the original of come back as they were",
    "encoding": "lines that are UTF-8 beyond ASCII come back in code page 437, a character it lacks without its accent or as ?",
}
LINEAGE = False

NUMBERED_LINKS = (b"MREC", b"PREC", b"HUSB", b"WIFE", b"CHIL")
PLACE_TAGS = (b"DETL", b"ADR1", b"ADR2", b"ADR3", b"ADR4", b"ADR5")


def read_lines(path):
    with open(path, "rb") as f:
        data = f.read()
    return data.replace(b"\r\n", b"\n").split(b"\n")[:-1] if data else []


def as_cp437(line, used):
    """kinexpt /G writes code page 437 as UTF-8 and passes a line that is UTF-8 already;
    kinmake /G reads UTF-8 back into code page 437."""
    if line.isascii():
        return line
    try:
        text = line.decode("utf-8")
    except UnicodeDecodeError:
        return line
    used.add("encoding")
    out = bytearray()
    for char in text:
        try:
            out += char.encode("cp437")
        except UnicodeEncodeError:
            base = unicodedata.normalize("NFD", char)[0]
            out += base.encode("cp437") if base.isascii() else b"?"
    return bytes(out)


def lossy_date(value):
    """A KIN date field that no GEDCOM date holds whole: kinmake reads back something else."""
    field = value.ljust(14)
    qualifier, month, day, year = field[:3], field[4:6].strip(), field[7:9].strip(), field[10:14]
    if (not year.isdigit() or int(year) == 0 or (day and not month)
            or day == b"00" or month == b"00"):
        return True
    if month and (not month.isdigit() or not 1 <= int(month) <= 12):
        return True
    if day and month:
        leap = int(year) % 4 == 0 and (int(year) % 100 != 0 or int(year) % 400 == 0)
        days = [31, 29 if leap else 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][int(month) - 1]
        return not day.isdigit() or int(day) > days
    return False


def is_placeholder(head, lines):
    kind = head[2:6]
    if kind == b"INDI":
        return all(l.strip()[2:] == b"LAST *****" for l in lines if l.strip())
    return kind == b"FAM " and not any(l.strip() for l in lines)


def lineage_first(groups, used, forms=True):
    """The first KIN file as kinexpt /G leaves it for the second kinmake. `forms`: dates in
    the forms kinexpt writes them; without, as they stand, for the records whose text file
    kept the original of a date, which kinexpt /G then writes back."""
    left_out = set()
    for head, lines in groups:
        deleted = any(l.strip()[:6] == b"1 FLAG" for l in lines)
        if head[2:6] in (b"INDI", b"FAM ") and (is_placeholder(head, lines) or deleted):
            left_out.add((head[2:3], head[6:].strip()))
    out = []
    for head, lines in groups:
        if (head[2:3], head[6:].strip()) in left_out and head[2:6] in (b"INDI", b"FAM "):
            used.add("left out")
            continue
        kept = []
        for line in lines:
            line = as_cp437(line.strip(bytes(range(33))), used)
            level, tag, value = line[:1], line[2:6], line[7:]
            if level == b"1" and tag in NUMBERED_LINKS:
                letter = b"F" if tag in (b"MREC", b"PREC") else b"I"
                if not value.strip().isdigit() or (letter, value.strip()) in left_out:
                    used.add("left out")
                    continue
            if level == b"1" and tag in (b"NOTE", b"FOOT"):
                used.add("notes inline")
                continue
            if level == b"1" and tag == b"FILE":
                used.add("text file")
                continue
            if level == b"2" and tag == b"DATE" and not forms:
                plain = value[:3] in (b"000", b"014", b"015", b"???") or not value[:3].strip()
                if plain and not value[3:].replace(b"-", b"").strip():
                    continue
            elif level == b"2" and tag == b"DATE":
                if value[:3] == b"Cir":
                    used.add("circa")
                    value = b"Abt" + value[3:]
                    line = line[:7] + value
                plain = value[:3] in (b"000", b"014", b"015", b"???") or not value[:3].strip()
                if plain and not value[3:].replace(b"-", b"").strip():
                    used.add("no date")
                    continue
                if value[:3] in (b"000", b"014", b"015"):
                    known = value[4:6].strip() and value[7:9].strip() and value[10:14].strip()
                    plain = b"000" if known else b"015"
                    if value[:3] != plain:
                        used.add("no qualifier")
                        value = plain + value[3:]
                        line = line[:7] + value
                if lossy_date(value):
                    used.add("date phrase")
                    line = b"2 DATE <lossy>"
            kept.append(line)
        # A family left without lines is a placeholder to the second kinmake.
        if head[2:6] == b"FAM " and not kept:
            used.add("left out")
            continue
        out.append((head, kept))
    return out


def lineage_second(groups):
    """The second KIN file without the placeholders that fill gaps again, the FILE lines and
    the name lines of the aliases (every name piece after the first surname)."""
    out = []
    for head, lines in groups:
        if head[2:6] in (b"INDI", b"FAM ") and is_placeholder(head, lines):
            continue
        kept = []
        for line in lines:
            line = line.strip(bytes(range(33)))
            level, tag = line[:1], line[2:6]
            if level == b"1" and tag == b"FILE":
                continue
            # Notes come back from the record text file, where a line that looks like a
            # carried field may now stand among the first nine lines kinmake reads it from.
            if level == b"1" and tag in (b"NOTE", b"FOOT"):
                continue
            # A date of which nothing is known: the first KIN file's DATE line gave none in
            # GEDCOM, unless the record's text file kept the original, which comes back so.
            value = line[7:]
            plain = value[:3] in (b"000", b"014", b"015", b"???") or not value[:3].strip()
            if level == b"2" and tag == b"DATE" and plain and not value[3:].replace(b"-", b"").strip():
                continue
            kept.append(line)
        if head[2:6] == b"FAM " and not kept:
            continue
        out.append((head, kept))
    return out


def records(lines):
    """The KIN lines grouped by record: a list of (record line, [lines])."""
    groups = []
    for line in lines:
        if line[:1] == b"0":
            groups.append((line, []))
        elif groups:
            groups[-1][1].append(line)
        else:
            groups.append((b"", [line]))
    return groups


LONG_PLACE = ("long place",)


def place_value(place_lines):
    """The PLAC value kinexpt rebuilds from the place lines of one event."""
    text = b""
    last = 0
    for line in place_lines:
        tag, value = line[2:6], line[7:]
        if tag == b"DETL":
            text += value
        else:
            position = int(tag[3:4])
            text += b"," * max(position - last, 0) + value
            last = position
    return text


def normalise_record(head, lines, used):
    """One record as (record line, items, has surname); an item is a line, or a tuple of the
    place lines of one event. The named differences of single lines are taken out here."""
    kind = head[2:6]
    if kind == b"HEAD":
        used.add("header")
        return None
    if kind in (b"SUBM", b"SUBN"):
        used.add("submitter")
        return None
    if kind == b"FAM " and head[6:7] != b" ":
        used.add("placeholder family")
        head = b"0 FAM  " + head[6:]
    is_family = kind == b"FAM "
    items = []
    aliases = []
    name_words = []
    has_surname = False
    place = []

    def close_place():
        if place:
            if len(place_value(place)) > 63:
                used.add("long place")
                items.append(LONG_PLACE)
            else:
                items.append(tuple(place))
            place.clear()

    for line in lines:
        line = line.strip(bytes(range(33)))
        if not line or line[:1] == b"*":
            used.add("comment")
            continue
        level, tag, value = line[:1], line[2:6], line[7:]
        if level == b"2" and tag in PLACE_TAGS:
            place.append(line)
            continue
        close_place()
        if is_family and tag in (b"FILE", b"AKA ", b"NOTE", b"FOOT"):
            used.add("family notes")
            continue
        if level == b"1" and tag == b"AKA ":
            aliases.append(value.lstrip(b" "))
            continue
        if level == b"1" and tag in (b"FIRS", b"MIDD", b"LAST"):
            name_words.extend(value.replace(b"/", b" ").split())
            has_surname = has_surname or tag == b"LAST"
            if b"<name>" not in items:
                items.append(b"<name>")
            continue
        if level == b"1" and tag.startswith(b"EVT"):
            if value:
                used.add("event value")
            items.append(b"1 " + tag)
            continue
        if level == b"1" and tag in NUMBERED_LINKS and not re.fullmatch(rb"\d{5}", value):
            used.add("reference")
            items.append(line[:7] + b"00000")
            continue
        items.append(line)
    close_place()
    items = [b"NAME " + b" ".join(name_words) if item == b"<name>" else item for item in items]
    if aliases:
        used.add("alias")
    items.extend(b"AKA " + alias for alias in sorted(aliases))
    return head, items, has_surname


def same_place(first, second, used):
    """Equal place lines, or the same words moved between detail, county and region."""
    if first == second:
        return True
    if first == LONG_PLACE or second == LONG_PLACE:
        return True  # cut at 63 characters on the way back

    def words(place):
        return sorted(w for line in place for w in line[7:].split())

    if words(first) == words(second):
        used.add("place pieces")
        return True
    return False


CARRIED_LINES = (b"AKA ", b"1 NOTE ", b"1 FOOT ", b"1 FILE ", b"2 NOTE ")


def crowded_fields(items, other_items, second_dir, used):
    """A record with more carried lines than fields keeps its text file the second time: the
    record then names that file, which must hold every carried value the first record had."""
    own_file = [i for i in other_items if isinstance(i, bytes) and i.startswith(b"1 FILE C:\\SECOND\\")]
    if not own_file or second_dir is None:
        return None
    name = own_file[0][len(b"1 FILE C:\\SECOND\\"):].decode("latin-1")
    try:
        held = read_lines(os.path.join(second_dir, name))
    except OSError:
        return None
    for item in items:
        if isinstance(item, bytes) and item.startswith(CARRIED_LINES):
            value = item[4:] if item.startswith(b"AKA ") else item.split(b" ", 2)[2]
            if not any(value in line for line in held):
                return None
    used.add("crowded fields")
    keep = lambda i: not (isinstance(i, bytes) and i.startswith(CARRIED_LINES))
    return [i for i in items if keep(i)], [i for i in other_items if keep(i)]


def same_record(first, second, used, second_dir=None):
    head, items, has_surname = first
    other_head, other_items, _ = second
    if head != other_head:
        return False
    if items != other_items:
        crowded = crowded_fields(items, other_items, second_dir, used)
        if crowded:
            items, other_items = crowded
    if not has_surname:
        # Without slashes the last given name is read as the surname, or the name as an alias.
        def without_names(record_items):
            return [i for i in record_items
                    if not (isinstance(i, bytes) and (i.startswith(b"NAME ") or i.startswith(b"AKA ")))]
        if items != other_items:
            used.add("no surname")
        items, other_items = without_names(items), without_names(other_items)
    if LINEAGE:
        # An event note or alias the first KIN file does not hold: a marked line of the
        # record text file beyond the nine that kinmake reads carried fields from came among
        # them.
        extra = [i for i in other_items if isinstance(i, bytes)
                 and (i.startswith(b"2 NOTE ") or i.startswith(b"AKA ")) and i not in items]
        if extra:
            used.add("later markers")
            other_items = [i for i in other_items if i not in extra]
    if len(items) != len(other_items):
        return False
    for a, b in zip(items, other_items):
        if isinstance(a, tuple) and isinstance(b, tuple):
            if not same_place(a, b, used):
                return False
        elif a == b"2 DATE <lossy>" and isinstance(b, bytes) and b.startswith(b"2 DATE "):
            continue
        elif a != b:
            return False
    return True


def compare(first_path, second_path, second_dir=None):
    """The differences between the two KIN files that no named difference explains."""
    used = set()
    first_groups = records(read_lines(first_path))
    second_groups = records(read_lines(second_path))
    as_kept = []
    if LINEAGE:
        as_kept = lineage_first(first_groups, set(), forms=False)
        first_groups = lineage_first(first_groups, used)
        second_groups = lineage_second(second_groups)
    first = [normalise_record(h, l, used) for h, l in first_groups]
    second = [normalise_record(h, l, used) for h, l in second_groups]
    as_kept = [normalise_record(h, l, set()) for h, l in as_kept]
    first = [r for r in first if r is not None]
    second = [r for r in second if r is not None]
    as_kept = [r for r in as_kept if r is not None]
    problems = []
    if len(first) != len(second):
        problems.append(f"{len(first)} records, then {len(second)}")
    for i, (a, b) in enumerate(zip(first, second)):
        kept_a = as_kept[i] if i < len(as_kept) else None
        if kept_a is not None and same_record(kept_a, b, set(), second_dir):
            used.add("originals")
            continue
        if not same_record(a, b, used, second_dir):
            problems.append(f"record {a[0]!r} became {b[0]!r}:\n  first:  {a[1]}\n  second: {b[1]}")
            if len(problems) > 5:
                break
    return problems, used


def snapshot(folder):
    return {name: hashlib.sha256(open(os.path.join(folder, name), "rb").read()).hexdigest()
            for name in os.listdir(folder) if os.path.isfile(os.path.join(folder, name))}


def notes_missing(code, out, err):
    """kinexpt /G converted but could not read a record text file the KIN file names (a FILE
    line naming a file that is not there): exit 6, said on the console and in one line of
    standard error."""
    return code == 6 and b"Could not read: " in out and err.count(b"\n") == 1


def run(program, args, cwd, drive):
    env = {k: v for k, v in os.environ.items() if not k.startswith("KIN_DRIVE_")}
    env["KIN_DRIVE_C"] = drive
    result = subprocess.run([program] + args, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIME_BOUND)
    return result.returncode, result.stdout, result.stderr


def skipped_lines(console):
    """(line number, level) of each line that kinexpt reported as skipped."""
    found = []
    lines = console.replace(b"\r", b"\n").split(b"\n")
    for i, line in enumerate(lines):
        match = re.match(rb"Line: +(\d+) skipped, ", line)
        if match:
            level = lines[i + 1][:1] if i + 1 < len(lines) else b""
            found.append((int(match.group(1)), level))
    return found


def in_submitter_record(kin_lines, number):
    for line in reversed(kin_lines[:number - 1]):
        if line[:1] == b"0":
            return line[2:6] in (b"SUBM", b"SUBN")
    return False


def round_trip(bin_dir, source, label):
    """The problems of one file's round trip, and the named differences it showed."""
    kinmake = os.path.join(bin_dir, "kinmake")
    kinexpt = os.path.join(bin_dir, "kinexpt")
    problems = []
    with tempfile.TemporaryDirectory(prefix="kin-roundtrip-") as drive:
        first_dir = os.path.join(drive, "FIRST")
        second_dir = os.path.join(drive, "SECOND")
        os.makedirs(first_dir)
        os.makedirs(second_dir)
        shutil.copyfile(source, os.path.join(first_dir, "SOURCE.GED"))
        with open(source, "rb") as f:
            if f.read(2) in (b"\xff\xfe", b"\xfe\xff"):
                code, out, err = run(kinmake,
                                     ["SOURCE.GED", "FIRST.KIN"] + (["/G"] if LINEAGE else []),
                                     first_dir, drive)
                if code != 1 or b"UTF-16" not in out or set(os.listdir(first_dir)) != {"SOURCE.GED"}:
                    problems.append("a UTF-16 file is not refused cleanly")
                return problems, set()
        before = snapshot(first_dir)
        code, out, err = run(kinmake, ["SOURCE.GED", "FIRST.KIN"] + (["/G"] if LINEAGE else []),
                             first_dir, drive)
        if code == 1 and b"convert with /G" in out and not LINEAGE:
            # Identifiers that are no record numbers in order: refused, and nothing is left.
            if set(os.listdir(first_dir)) != {"SOURCE.GED"}:
                problems.append("a file numbered out of order is not refused cleanly")
            return problems, {"refused without /G"}
        if code != 0 or err:
            return [f"kinmake exit {code} {err[:200]!r}"], set()
        if snapshot(first_dir)["SOURCE.GED"] != before["SOURCE.GED"]:
            problems.append("kinmake changed its input")
        first_files = set(os.listdir(first_dir))
        stray = {n for n in first_files - {"SOURCE.GED", "FIRST.KIN"}
                 if not re.fullmatch(r"(PER|MAR)\d{5}\.TXT", n)
                 and not (LINEAGE and n == "FIRST.REC")}
        if stray:
            problems.append(f"kinmake left {sorted(stray)}")
        code, out, err = run(kinexpt, ["FIRST.KIN", "BACK.GED"] + (["/G"] if LINEAGE else []),
                             first_dir, drive)
        if (code != 0 or err) and not notes_missing(code, out, err):
            return problems + [f"kinexpt exit {code} {err[:200]!r}"], set()
        kin_lines = read_lines(os.path.join(first_dir, "FIRST.KIN"))
        for number, level in skipped_lines(out):
            allowed = level.isdigit() and int(level) >= 3 and in_submitter_record(kin_lines, number)
            if not allowed:
                problems.append(f"kinexpt skipped line {number}: {kin_lines[number - 1][:80]!r}")
                break
        stray = {n for n in set(os.listdir(first_dir)) - first_files - {"BACK.GED"}
                 if not re.fullmatch(r"@F\d+@\.TXT", n)}
        if stray:
            problems.append(f"kinexpt left {sorted(stray)}")
        shutil.copyfile(os.path.join(first_dir, "BACK.GED"), os.path.join(second_dir, "BACK.GED"))
        code, out, err = run(kinmake, ["BACK.GED", "SECOND.KIN"] + (["/G"] if LINEAGE else []),
                             second_dir, drive)
        if code != 0 or err:
            return problems + [f"second kinmake exit {code} {err[:200]!r}"], set()
        differences, used = compare(os.path.join(first_dir, "FIRST.KIN"),
                                    os.path.join(second_dir, "SECOND.KIN"), second_dir)
        problems.extend(differences)
    return problems, used


def kin_round_trip(bin_dir, source):
    """The problems of a round trip KIN -> GEDCOM -> KIN."""
    with tempfile.TemporaryDirectory(prefix="kin-roundtrip-") as drive:
        shutil.copyfile(source, os.path.join(drive, "FIRST.KIN"))
        code, out, err = run(os.path.join(bin_dir, "kinexpt"),
                             ["FIRST.KIN", "BACK.GED"] + (["/G"] if LINEAGE else []), drive, drive)
        if (code != 0 or err) and not notes_missing(code, out, err) or skipped_lines(out):
            return [f"kinexpt exit {code}, {len(skipped_lines(out))} lines skipped"], set()
        code, out, err = run(os.path.join(bin_dir, "kinmake"),
                             ["BACK.GED", "SECOND.KIN"] + (["/G"] if LINEAGE else []), drive, drive)
        if code != 0 or err:
            return [f"kinmake exit {code}"], set()
        return compare(os.path.join(drive, "FIRST.KIN"), os.path.join(drive, "SECOND.KIN"))


def main():
    global LINEAGE
    if len(sys.argv) > 2 and sys.argv[2] == "--lineage":
        LINEAGE = True
        del sys.argv[2]
        DIFFERENCES.update(LINEAGE_DIFFERENCES)
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    bin_dir, mode = sys.argv[1], sys.argv[2]
    if mode == "--kin":
        problems, used = kin_round_trip(bin_dir, sys.argv[3])
        for problem in problems:
            print(f"  {problem}")
        print(f"differences: {', '.join(sorted(used))}")
        print(f"{0 if problems else 1} passed, {1 if problems else 0} failed")
        return 1 if problems else 0
    sources = []
    scratch = None
    if mode == "--public":
        folder = sys.argv[3]
        if not os.path.isdir(folder):
            print(f"no public GEDCOM files at {folder}: skipped")
            return SKIPPED
        for root, _, names in os.walk(folder):
            sources += [os.path.join(root, n) for n in sorted(names) if n.lower().endswith(".ged")]
    else:
        generator, count = sys.argv[3], int(sys.argv[4])
        scratch = tempfile.mkdtemp(prefix="kin-corpus-")
        for seed in range(1, count + 1):
            path = os.path.join(scratch, f"corpus{seed}.ged")
            with open(path, "wb") as f:
                subprocess.run([generator, "--corpus", str(seed)], stdout=f, check=True)
            sources.append(path)
    failed = 0
    seen = set()
    for source in sorted(sources):
        label = os.path.relpath(source, os.path.dirname(os.path.dirname(source)))
        problems, used = round_trip(bin_dir, source, label)
        seen |= used
        if problems:
            failed += 1
            print(f"FAIL {label}")
            for problem in problems:
                print(f"  {problem}")
        else:
            print(f"ok   {label}" + (f"  (differences: {', '.join(sorted(used))})" if used else ""))
    for name in sorted(seen):
        print(f"named difference '{name}': {DIFFERENCES[name]}")
    if scratch:
        shutil.rmtree(scratch)
    print(f"{len(sources) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Converts GEDCOM files as today's programs write them whole: GEDCOM -> KIN -> GEDCOM 5.5.1.

Each GEDCOM file goes, in a fresh folder mapped as the C: drive and copied in as IN.GED,
through `kinmake IN.GED IN.KIN /G` (standard input from /dev/null) and
`kinexpt IN.KIN BACK.GED /G`. Then, per file:
- both programs end with exit code 0;
- kinmake stops for no message ("Press enter to continue"), unless the file stands in a
  folder named malformed;
- every individual of the file comes back in BACK.GED with its name: given names and surname
  (the part before the first slash and the part between the slashes, a suffix left aside),
  accents, case, slashes and blanks folded. KIN files hold names in code page 437, so a `?`
  in BACK.GED may stand for a letter that has no plain Latin letter (Cyrillic, Greek, Han
  and the like); those names are counted apart;
- every family comes back with the same husband, wife and children, each by name as above
  (a link to @VOID@ or to no record counts as no link);
- with --clients: Gramps' import report has no more warning and error lines for BACK.GED
  than for the file, and Gedcom.pm's validator gives no more messages (each where installed;
  for a GEDCOM 5.5 file, the messages of the 5.5.1 grammar on a multimedia record that holds
  its picture, which BACK.GED keeps as it stood, are not counted).
Files kinmake refuses by design (UTF-16: exit code 1 with a message naming UTF-16) are listed
as refused and are no failure. A name longer than the KIN fields hold comes back as the first
63 characters of its alias, and counts as back.

Usage: corpus.py BIN_DIR [--report] [--clients] [--generated GEDCOM_GEN N] GEDCOM_FILE_OR_FOLDER...
Folders are searched for *.ged files (in any case). --generated adds the files bench/gedcom_gen
writes of N individuals and N families in each identifier scheme (plain, zero, large, letters,
shuffled). With --report the table is printed and
the exit code is 0 whatever it shows. Exit code 1 when a check failed, 77 when no GEDCOM file
was found (the test then counts as skipped).
"""

import collections
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "clients"))
from gedcom_pm import declared_version, joined_messages, validate_command  # noqa: E402

SKIPPED = 77
CONVERTER_TIME_BOUND = 120  # seconds for one run of kinmake or kinexpt
NOTES_MISSING_EXIT = 6  # kinexpt converted, but could not read a record text file
CLIENT_TIME_BOUND = 600  # seconds for one Gramps import or Gedcom.pm validation
TODAY = "2026-12-22"
STOP = b"Press enter to continue"
SHOWN = 3  # examples shown of each kind of loss

# ---------------------------------------------------------------- the inputs

# The identifier schemes of bench/gedcom_gen: the same tree with the identifiers today's
# programs write.
GENERATED_SCHEMES = ("plain", "zero", "large", "letters", "shuffled")


def generated_files(arguments, scratch):
    """--generated GEDCOM_GEN N: a file of N individuals and as many families in each scheme."""
    generator, size = arguments
    made = []
    for scheme in GENERATED_SCHEMES:
        path = os.path.join(scratch, f"generated-{scheme}-{size}.ged")
        subprocess.run([generator, "--bench", size, "--families", size, "--ids", scheme,
                        "--seed", "7", "-o", path], check=True)
        made.append((f"generated/{scheme}-{size}.ged", path))
    return made


# Options that make GEDCOM files of their own: option -> (count of its arguments, a function
# of those arguments and a scratch folder that returns (label, path) pairs).
INPUT_MAKERS = {"--generated": (2, generated_files)}


def gedcom_files(argument):
    """(label, path) of the GEDCOM file named, or of each *.ged under the folder named; the
    label is the path from the folder's parent."""
    if os.path.isfile(argument):
        parent = os.path.basename(os.path.dirname(os.path.abspath(argument)))
        return [(os.path.join(parent, os.path.basename(argument)), argument)]
    found = []
    top = os.path.basename(os.path.normpath(argument))
    for root, folders, names in os.walk(argument):
        folders.sort()
        for name in sorted(names):
            if name.lower().endswith(".ged"):
                path = os.path.join(root, name)
                found.append((os.path.join(top, os.path.relpath(path, argument)), path))
    return found


def may_stop(label):
    """A file in a folder named malformed may make kinmake stop for its messages."""
    return "malformed" in (part.lower() for part in label.split(os.sep)[:-1])


# ---------------------------------------------------------------- reading GEDCOM

GedcomLine = collections.namedtuple("GedcomLine", "level xref tag value")
LINE = re.compile(rb"[ \t]*(\d+)[ \t]+(?:(@[^@]+@)[ \t]+)?([^ \t]+)(?:[ \t](.*))?$", re.S)


def split_lines(data):
    """The raw lines of a file: a byte-order mark skipped (UTF-16 read as UTF-8), code 26 ends
    the file, a line ends at CR LF, CR or LF."""
    if data[:2] in (b"\xff\xfe", b"\xfe\xff"):
        data = data.decode("utf-16").encode("utf-8")
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    data = data.split(b"\x1a", 1)[0]
    return re.split(rb"\r\n|\r|\n", data)


def parse_lines(raw_lines):
    """The GEDCOM lines with a level; several blanks or tabs may stand between the parts."""
    parsed = []
    for raw in raw_lines:
        match = LINE.match(raw)
        if match:
            parsed.append(GedcomLine(int(match.group(1)), match.group(2),
                                     match.group(3).upper(), match.group(4) or b""))
    return parsed


def header_char_set(lines):
    """The header's CHAR value in upper case ("UTF-8" for GEDCOM 7), or None."""
    char = None
    gedc = False
    for line in lines:
        if line.level == 0 and line.tag != b"HEAD":
            break
        if line.level == 1:
            gedc = line.tag == b"GEDC"
            if line.tag == b"CHAR":
                char = line.value.strip().upper().decode("ascii", "replace")
        if line.level == 2 and gedc and line.tag == b"VERS" and line.value.strip().startswith(b"7"):
            return "UTF-8"
    return char


# ANSEL read approximately: its spacing letters without a plain Latin letter, and the combining
# marks (which stand before their letter) dropped, since names are compared without accents.
ANSEL_LETTERS = {0xA1: "Ł", 0xA2: "Ø", 0xA3: "Đ", 0xA4: "Þ", 0xA5: "Æ", 0xA6: "Œ", 0xB1: "ł",
                 0xB2: "ø", 0xB3: "đ", 0xB4: "þ", 0xB5: "æ", 0xB6: "œ", 0xB8: "ı", 0xBA: "ð",
                 0xC7: "ß", 0xCF: "ß"}


def decode_ansel(raw):
    return "".join(chr(b) if b < 0x80 else ANSEL_LETTERS.get(b, "" if b >= 0xE0 else "\ufffd")
                   for b in raw)


def decode_utf8(raw):
    """UTF-8; a line that is no valid UTF-8 read as Windows-1252."""
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError:
        return raw.decode("cp1252", "replace")


def text_decoder(char, raw_lines):
    if char in ("UTF-8", "UTF8", "UNICODE"):
        return decode_utf8
    if char == "ANSEL":
        return decode_ansel
    if char in ("ANSI", "WINDOWS-1252", "CP1252", "WINDOWS", "ISO-8859-1", "ISO8859-1", "LATIN1"):
        return lambda raw: raw.decode("cp1252", "replace")
    if char in ("IBMPC", "IBM PC", "CP437", "IBM437", "IBM-PC"):
        return lambda raw: raw.decode("cp437")
    if char == "ASCII":
        return lambda raw: raw.decode("ascii", "replace")
    # No CHAR, or one of no known set: UTF-8 when the whole file is, else code page 437.
    try:
        for raw in raw_lines:
            raw.decode("utf-8")
        return decode_utf8
    except UnicodeDecodeError:
        return lambda raw: raw.decode("cp437")


def read_gedcom(path):
    """The individuals (identifier -> the value of the first NAME, or "") and the families
    ([husband's identifier or None, wife's, [children's identifiers]]) of a GEDCOM file, with
    CONC and CONT lines joined to the line they continue."""
    with open(path, "rb") as f:
        raw_lines = split_lines(f.read())
    lines = parse_lines(raw_lines)
    decode = text_decoder(header_char_set(lines), raw_lines)
    people = {}
    families = []
    record = None
    named = set()
    name_open = False  # the NAME line being read: CONC and CONT lines under it join it
    for number, line in enumerate(lines):
        if line.level == 0:
            record = None
            if line.tag == b"INDI":
                # An individual without identifier (GEDCOM 7 allows it) counts all the same.
                xref = line.xref or number
                record = ("INDI", xref)
                people[xref] = ""
            elif line.tag == b"FAM":
                record = ("FAM", [None, None, []])
                families.append(record[1])
            name_open = False
            continue
        if record is None:
            continue
        if name_open and line.level == 2 and line.tag in (b"CONC", b"CONT"):
            glue = "" if line.tag == b"CONC" else "\n"
            people[record[1]] += glue + decode(line.value)
            continue
        name_open = False
        if line.level != 1:
            continue
        if record[0] == "INDI" and line.tag == b"NAME" and record[1] not in named:
            people[record[1]] = decode(line.value)
            named.add(record[1])
            name_open = True
        elif record[0] == "FAM":
            link = line.value.strip() or None
            family = record[1]
            if line.tag == b"HUSB" and family[0] is None:
                family[0] = link
            elif line.tag == b"WIFE" and family[1] is None:
                family[1] = link
            elif line.tag == b"CHIL" and link:
                family[2].append(link)
    return people, families


# ---------------------------------------------------------------- comparing names

# Latin letters that Unicode does not split into a letter and marks, read as the letter they
# start with; typographic quotes and dashes as the plain ones.
FOLDS = str.maketrans({"Ø": "O", "ø": "o", "Ł": "L", "ł": "l", "Đ": "D", "đ": "d", "Ð": "D",
                       "ð": "d", "Æ": "A", "æ": "a", "Œ": "O", "œ": "o", "ß": "s", "ı": "i",
                       "Ħ": "H", "ħ": "h", "‘": "'", "’": "'", "‚": "'", "‛": "'", "“": '"',
                       "”": '"', "„": '"', "‟": '"', "–": "-", "—": "-", "‐": "-", "‑": "-"})


def name_key(value):
    """A NAME value as it is compared: the part before the first slash and the part between
    the slashes, accents dropped, case folded and blanks collapsed."""
    given, _, rest = value.partition("/")
    # An acute accent of its own is a look-alike apostrophe in code page 437.
    text = unicodedata.normalize("NFKD", (given + " " + rest.partition("/")[0]).replace("´", "'"))
    text = "".join(ch for ch in text if not unicodedata.combining(ch)).translate(FOLDS)
    return " ".join(text.casefold().split())


QUESTION_PATTERNS = {}


def same_but_question(original, back):
    """True when `back` is `original` with `?` for letters outside ASCII that are left after
    folding: letters that code page 437 lacks and has no plain Latin letter for. A run of `?`
    stands for a run of such letters, since a mark that joins them may be a `?` of its own
    (and a `?` of the original stays one)."""
    if original is None or back is None or "?" not in back:
        return False
    pattern = QUESTION_PATTERNS.get(back)
    if pattern is None:
        pieces = re.split(r"(\?+)", back)
        pattern = re.compile("".join("[?\x80-\U0010ffff]+" if p.startswith("?") else re.escape(p)
                                     for p in pieces))
        QUESTION_PATTERNS[back] = pattern
    return pattern.fullmatch(original) is not None


# A name too long for the KIN fields comes back as the first characters of the whole name,
# the 63 that an alias holds; what stands beyond them is counted apart, as cut.
CUT_NAME_LENGTH = 50


def same_name(original, back):
    """True when `back` is `original` with `?` for letters (see same_but_question), or the
    beginning of a name too long for the KIN fields."""
    if same_but_question(original, back):
        return True
    return (original is not None and back is not None and len(back) >= CUT_NAME_LENGTH
            and original.startswith(back))


def pair_up(originals, backs, loosely):
    """Multiset matching: (pairs that are equal, pairs that `loosely` matches, originals left,
    backs left)."""
    spare = collections.Counter(backs)
    equal = 0
    rest = []
    for item in originals:
        if spare[item] > 0:
            spare[item] -= 1
            equal += 1
        else:
            rest.append(item)
    left = list(spare.elements())
    loose = 0
    unmatched = []
    for item in rest:
        index = next((i for i, other in enumerate(left) if loosely(item, other)), None)
        if index is None:
            unmatched.append(item)
        else:
            del left[index]
            loose += 1
    return equal, loose, unmatched, left


def same_family(original, back):
    """Husband, wife and children the same, names with a `?` for a letter allowed."""
    for a, b in zip(original[:2], back[:2]):
        if a != b and not same_name(a, b):
            return False
    if len(original[2]) != len(back[2]):
        return False
    return all_paired(original[2], back[2], lambda a, b: a == b or same_name(a, b))


def all_paired(originals, backs, alike):
    """True when every original can be paired with a back of its own that is `alike`: a
    matching, not a first fit, since names with `?` fit several."""
    partner = {}

    def place(i, seen):
        for j, back in enumerate(backs):
            if j not in seen and alike(originals[i], back):
                seen.add(j)
                if j not in partner or place(partner[j], seen):
                    partner[j] = i
                    return True
        return False

    return all(place(i, set()) for i in range(len(originals)))


def family_keys(people, families):
    """Each family as (husband's name, wife's name, sorted children's names); a link to no
    individual of the file (@VOID@ among them) is left out."""
    names = {xref: name_key(value) for xref, value in people.items()}
    keys = []
    for husband, wife, children in families:
        kids = tuple(sorted(names[c] for c in children if c in names))
        keys.append((names.get(husband), names.get(wife), kids))
    return keys


def show_family(key):
    husband, wife, children = key
    text = f"{husband or '-'} + {wife or '-'}: {', '.join(children) or 'no children'}"
    return text if len(text) <= 100 else text[:97] + "..."


def examples(items, show):
    shown = ", ".join(show(item) for item in items[:SHOWN])
    return f"({len(items)}) {shown}" + (", ..." if len(items) > SHOWN else "")


def compare(original_path, back_path):
    """{"persons": (back, of, by ?), "families": (back, of, by ?), "lost": lines that show what
    is not back}."""
    people, families = read_gedcom(original_path)
    back_people, back_families = read_gedcom(back_path)
    names = [name_key(v) for v in people.values()]
    back_names = [name_key(v) for v in back_people.values()]
    equal, loose, unmatched, left = pair_up(names, back_names, same_name)
    result = {"persons": (equal + loose, len(names), loose), "lost": []}
    if unmatched:
        result["lost"].append(f"persons not back {examples(unmatched, repr)}")
        if left:
            result["lost"].append(f"names of BACK.GED left over {examples(left, repr)}")
    keys = family_keys(people, families)
    back_keys = family_keys(back_people, back_families)
    equal, loose, unmatched, left = pair_up(keys, back_keys, same_family)
    result["families"] = (equal + loose, len(keys), loose)
    if unmatched:
        result["lost"].append(f"families not back {examples(unmatched, show_family)}")
        if left:
            result["lost"].append(f"families of BACK.GED left over {examples(left, show_family)}")
    return result


# ---------------------------------------------------------------- running the programs


def run(args, cwd, env, time_bound):
    """(exit code, console output) of a run; exit code None when it ran out of time."""
    try:
        result = subprocess.run(args, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                timeout=time_bound)
    except subprocess.TimeoutExpired as expired:
        return None, expired.stdout or b""
    return result.returncode, result.stdout


def stop_messages(console):
    """The message before each stop, digits as N, most frequent first."""
    counted = collections.Counter()
    pieces = console.split(STOP)
    for piece in pieces[:-1]:
        lines = [l for l in re.split(rb"[\r\n]+", piece) if l.strip()]
        message = lines[-1].decode("utf-8", "replace").strip() if lines else "?"
        counted[re.sub(r"\d+", "N", message)[:90]] += 1
    return counted.most_common()


# ---------------------------------------------------------------- the client checks

def have_gramps():
    return shutil.which("gramps") is not None


def have_gedcom_pm():
    return subprocess.run(["perl", "-MGedcom", "-e", "1"], capture_output=True).returncode == 0


# A GEDCOM 5.5 multimedia record that holds its picture (OBJE with BLOB, TITL and FORM) is
# kept as it stood; the GEDCOM 5.5.1 that kinexpt /G declares has no such record, and the
# validator's 5.5.1 grammar says so. These messages of BACK.GED do not count against it when
# the file is GEDCOM 5.5.
GEDCOM55_MULTIMEDIA = re.compile(r"OBJE \S+ has 0 FILEs|(BLOB|TITL|FORM) is not a sub-item of OBJE")


def validator_messages(path, cwd, file_version=None):
    """The count of the validator's messages, a proposed line joined to its message; None when
    it ran out of time. `file_version`: that of the file BACK.GED was made of."""
    code, out = run(validate_command(path), cwd, None, CLIENT_TIME_BOUND)
    if code is None:
        return None
    messages = joined_messages(out)
    if file_version == "5.5":
        messages = [m for m in messages if not GEDCOM55_MULTIMEDIA.search(m)]
    return len(messages)


def gramps_report_lines(path, work, name):
    """The count of warning and error lines of Gramps' import report (0 without a report);
    None when Gramps imported nothing."""
    home = os.path.join(work, "home-" + name)
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ, HOME=home, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    code, out = run(["gramps", "-y", "-C", name, "-i", path], work, env, CLIENT_TIME_BOUND)
    report = out.decode("utf-8", "replace")
    if code != 0 or "Cleaning up." not in report or "Traceback" in report:
        return None
    start = report.find("GEDCOM import report:")
    if start < 0:
        return 0
    body = report[start:report.find("Cleaning up.", start)]
    body = re.sub(r"^GEDCOM import report: (\d+|No) errors? detected\s*", "", body)
    return sum(1 for line in body.splitlines() if line.strip())


def client_counts(original, back, work, clients):
    """{"gramps": (original, back), "gedcom.pm": (original, back)} for the clients installed."""
    counts = {}
    if "gramps" in clients:
        counts["gramps"] = (gramps_report_lines(original, work, "original"),
                            gramps_report_lines(back, work, "back"))
    if "gedcom.pm" in clients:
        counts["gedcom.pm"] = (validator_messages(original, work),
                               validator_messages(back, work, declared_version(original)))
    return counts


# ---------------------------------------------------------------- one file


def check_file(bin_dir, label, source, clients):
    """The figures and problems of one file."""
    result = {"label": label, "refused": False, "problems": [], "notes": []}
    with tempfile.TemporaryDirectory(prefix="kin-corpus-") as work:
        drive = os.path.join(work, "c")
        os.makedirs(drive)
        shutil.copyfile(source, os.path.join(drive, "IN.GED"))
        env = {k: v for k, v in os.environ.items() if not k.startswith("KIN_DRIVE_")}
        env.update(KIN_DRIVE_C=drive, KIN_TODAY=TODAY)
        try:
            check_in_folder(bin_dir, label, drive, work, env, clients, result)
        except Exception as error:  # a fault of this script: shown in the file's line
            result["problems"].append(f"the check itself failed: {error!r}")
    return result


def check_in_folder(bin_dir, label, drive, work, env, clients, result):
    problems = result["problems"]
    code, out = run([os.path.join(bin_dir, "kinmake"), "IN.GED", "IN.KIN", "/G"], drive, env,
                    CONVERTER_TIME_BOUND)
    result["kinmake"] = code
    result["stops"] = out.count(STOP)
    if code == 1 and b"UTF-16" in out:
        result["refused"] = True
        return
    if result["stops"]:
        messages = stop_messages(out)
        shown = "; ".join(f"{m} x{n}" for m, n in messages[:SHOWN])
        more = f"; {len(messages) - SHOWN} more kinds" if len(messages) > SHOWN else ""
        (result["notes"] if may_stop(label) else problems).append(
            f"kinmake stops {result['stops']} times: {shown}{more}")
    if code != 0:
        problems.append("kinmake ran out of time" if code is None else f"kinmake exit {code}")
        return
    code, out = run([os.path.join(bin_dir, "kinexpt"), "IN.KIN", "BACK.GED", "/G"], drive, env,
                    CONVERTER_TIME_BOUND)
    result["kinexpt"] = code
    if out.count(STOP):
        result["notes"].append(f"kinexpt stops {out.count(STOP)} times")
    # Exit 6: a record text file the KIN file names could not be read (a FILE note that the
    # GEDCOM file carried names a file that is not there); the GEDCOM file is whole.
    if code == NOTES_MISSING_EXIT and out.count(b"Could not read: "):
        result["notes"].append(f"kinexpt could not read {out.count(b'Could not read: ')} "
                               "record text files the KIN file names")
    elif code != 0 or not os.path.exists(os.path.join(drive, "BACK.GED")):
        problems.append("kinexpt ran out of time" if code is None else f"kinexpt exit {code}")
        return
    original, back = os.path.join(drive, "IN.GED"), os.path.join(drive, "BACK.GED")
    figures = compare(original, back)
    result.update(persons=figures["persons"], families=figures["families"])
    for kind in ("persons", "families"):
        got, of, _ = figures[kind]
        if got < of:
            problems.append(f"{of - got} of {of} {kind} not back")
    problems += [f"  {lost}" for lost in figures["lost"]]
    result["clients"] = client_counts(original, back, work, clients)
    for client, (before, after) in result["clients"].items():
        if after is None and before is not None:
            problems.append(f"{client} could not read BACK.GED")
        elif before is not None and after > before:
            problems.append(f"{client}: {after} messages for BACK.GED, {before} for the file")


# ---------------------------------------------------------------- the table


def figure(pair):
    if pair is None:
        return "-"
    got, of, by_question = pair
    return f"{got}/{of}" + (f" ({by_question}?)" if by_question else "")


def client_figure(pair):
    if pair is None:
        return "-"
    before, after = ("x" if n is None else str(n) for n in pair)
    return f"{before}->{after}"


COLUMNS = ("file", "kinmake", "stops", "kinexpt", "persons", "families", "gramps", "gedcom.pm",
           "result")


def row(result):
    if result["refused"]:
        return [result["label"], str(result["kinmake"]), "-", "-", "-", "-", "-", "-",
                "refused (UTF-16)"]
    exit_code = lambda name: "-" if name not in result else ("time" if result[name] is None
                                                              else str(result[name]))
    clients = result.get("clients", {})
    return [result["label"], exit_code("kinmake"), str(result["stops"]), exit_code("kinexpt"),
            figure(result.get("persons")), figure(result.get("families")),
            client_figure(clients.get("gramps")), client_figure(clients.get("gedcom.pm")),
            "FAIL" if result["problems"] else "ok"]


def print_table(results):
    rows = [list(COLUMNS)] + [row(r) for r in results]
    widths = [max(len(r[i]) for r in rows) for i in range(len(COLUMNS))]
    for cells, result in zip(rows, [None] + results):
        print("  ".join(c.ljust(w) for c, w in zip(cells, widths)).rstrip())
        if result:
            for line in result["problems"] + [f"note: {n}" for n in result["notes"]]:
                print(f"    {line}")


def print_totals(results, clients):
    checked = [r for r in results if not r["refused"]]
    failed = [r for r in checked if r["problems"]]
    print()
    print(f"{len(results)} files: {len(checked) - len(failed)} passed, {len(failed)} failed, "
          f"{len(results) - len(checked)} refused by design")
    print(f"kinmake exit 0: {sum(r.get('kinmake') == 0 for r in checked)}/{len(checked)}, "
          f"kinexpt exit 0: {sum(r.get('kinexpt') == 0 for r in checked)}/{len(checked)}")
    stopping = [r for r in checked if r["stops"] and not may_stop(r["label"])]
    print(f"stops: {sum(r['stops'] for r in checked)} in all, in {len(stopping)} files that "
          f"may not stop")
    for kind in ("persons", "families"):
        got = sum(r[kind][0] for r in checked if kind in r)
        of = sum(r[kind][1] for r in checked if kind in r)
        by_question = sum(r[kind][2] for r in checked if kind in r)
        print(f"{kind} back: {got}/{of}" + (f" ({by_question} with ? for letters code page 437 "
                                             "lacks)" if by_question else ""))
    for client in clients:
        worse = sum(1 for r in checked if any(p.startswith(client) for p in r["problems"]))
        print(f"{client}: BACK.GED worse than the file in {worse} files")
    lost = sorted((r for r in failed if lost_count(r)), key=lost_count, reverse=True)[:5]
    if lost:
        print("most lost: " + ", ".join(f"{r['label']} ({lost_figures(r)})" for r in lost))
    unconverted = [r["label"] for r in failed if "persons" not in r]
    if unconverted:
        print("not converted: " + ", ".join(unconverted))


def lost_figures(result):
    return ", ".join(f"{result[kind][1] - result[kind][0]} {kind}" for kind in ("persons", "families"))


def lost_count(result):
    """The persons and families not back."""
    if "persons" not in result:
        return 0
    return sum(result[kind][1] - result[kind][0] for kind in ("persons", "families"))


# ---------------------------------------------------------------- main


def parse_arguments(args):
    """(bin_dir, options, sources, scratch folder or None), or None for a wrong call."""
    if not args or args[0].startswith("--"):
        return None
    bin_dir = os.path.abspath(args[0])
    options = set()
    sources = []
    scratch = None
    rest = args[1:]
    while rest:
        argument = rest.pop(0)
        if argument in ("--report", "--clients"):
            options.add(argument)
        elif argument in INPUT_MAKERS:
            count, make = INPUT_MAKERS[argument]
            if len(rest) < count:
                return None
            scratch = scratch or tempfile.mkdtemp(prefix="kin-corpus-inputs-")
            sources += make(rest[:count], scratch)
            del rest[:count]
        elif argument.startswith("--"):
            return None
        elif os.path.exists(argument):
            sources += gedcom_files(argument)
        else:
            print(f"no such file or folder: {argument} (left out)")
    return bin_dir, options, sources, scratch


def main():
    parsed = parse_arguments(sys.argv[1:])
    if parsed is None:
        print(__doc__)
        return 2
    bin_dir, options, sources, scratch = parsed
    if not sources:
        print("no GEDCOM files found: skipped")
        return SKIPPED
    clients = []
    if "--clients" in options:
        clients = [name for name, present in (("gramps", have_gramps()),
                                              ("gedcom.pm", have_gedcom_pm())) if present]
        if not clients:
            print("neither gramps nor perl's Gedcom module is installed: skipped")
            return SKIPPED
    # The largest files first, so that no long run starts last.
    order = sorted(range(len(sources)), key=lambda i: -os.path.getsize(sources[i][1]))
    futures = [None] * len(sources)
    with concurrent.futures.ProcessPoolExecutor(max_workers=os.cpu_count()) as pool:
        for i in order:
            futures[i] = pool.submit(check_file, bin_dir, *sources[i], clients)
        results = [future.result() for future in futures]
    if scratch:
        shutil.rmtree(scratch)
    print_table(results)
    print_totals(results, clients)
    failed = any(r["problems"] for r in results)
    return 0 if "--report" in options or not failed else 1


if __name__ == "__main__":
    sys.exit(main())

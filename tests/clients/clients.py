#!/usr/bin/env python3
"""Reads what `kinexpt /G` writes with two receiving programs of today.

Each GEDCOM file (the example and every public file beside the project) goes through kinmake
into a KIN file and through `kinexpt /G` into OUT.GED. Both the original and OUT.GED are read
with Gedcom.pm's validator and with Gramps' command-line import, and then:
- neither reader gives a message for OUT.GED that it did not give for the original;
- every birth, christening, death, burial, marriage and divorce that Gramps read with a date
  in the original has a date again (records are matched by the number in their identifier,
  which kinmake and kinexpt keep);
- every note text that the KIN file and its record text files hold is in a note of Gramps;
- Gramps counts as many people and families as the KIN file holds individuals and families
  that are neither placeholders nor flagged as deleted.

Usage: clients.py BIN_DIR EXAMPLE PUBLIC_DIR
Exit code 77 when gramps or perl's Gedcom module is missing, or the public files are not there.
"""

import concurrent.futures
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

from gedcom_pm import joined_messages, validate_command

SKIPPED = 77
TIME_BOUND = 300
NS = "{http://gramps-project.org/xml/1.7.1/}"
EVENT_TYPES = {"Birth", "Christening", "Death", "Burial", "Marriage", "Divorce"}


def have_readers():
    if shutil.which("gramps") is None:
        return "gramps is not installed"
    if subprocess.run(["perl", "-MGedcom", "-e", "1"], capture_output=True).returncode != 0:
        return "perl's Gedcom module is not installed"
    return None


def run(args, cwd, env=None):
    result = subprocess.run(args, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                            capture_output=True, timeout=TIME_BOUND)
    return result.returncode, result.stdout, result.stderr


def normalise_message(text):
    """A message without file names, line numbers and identifiers, which differ by design."""
    text = re.sub(r"@[^@ ]*@", "@X@", text)
    text = re.sub(r"\d+", "N", text)
    return re.sub(r"\s+", " ", text).strip()


def validator_messages(path, cwd):
    """Each message of the validator, with the line it proposes to add joined to it."""
    code, out, err = run(validate_command(path), cwd)
    return joined_messages(out + err)


LINK_MESSAGE = re.compile(r"^(FAMC|FAMS) F(\d+) does not reference INDI I(\d+)|"
                          r"^(HUSB|WIFE|CHIL) I(\d+) does not reference FAM F(\d+)")


def kin_disagrees(message, links):
    """True when the message names a link whose other half the KIN file does not hold either:
    kinmake gave two records one number (kinexpt /G gives the later one a number of its
    own), or numbered a record apart from its links."""
    match = LINK_MESSAGE.match(message)
    if not match:
        return False
    if match.group(1):
        tag, family, person = match.group(1), int(match.group(2)), int(match.group(3))
        other = {"CHIL"} if tag == "FAMC" else {"HUSB", "WIFE"}
        return not any((family, t, person) in links["family"] for t in other)
    tag, person, family = match.group(4), int(match.group(5)), int(match.group(6))
    other = "PREC" if tag == "CHIL" else "MREC"
    return (person, other, family) not in links["person"]


def gramps_read(path, work, name):
    """Gramps' import messages (message and the tag of the line it names) and its XML export."""
    home = os.path.join(work, "home-" + name)
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ, HOME=home, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    code, out, err = run(["gramps", "-y", "-C", name, "-i", path], work, env)
    report = (out + err).decode("utf-8", "replace")
    messages = set()
    for line in report.splitlines():
        match = re.match(r"^(?:.*errors? detected\s*)?(\S.*?)\s+Line\s+\d+:\s*(.*)$", line)
        if match:
            words = match.group(2).split()
            tag = next((w for w in words[1:] if not w.startswith("@")), "") if words else ""
            messages.add((normalise_message(match.group(1)), tag))
    xml_path = os.path.join(work, name + ".gramps")
    code, out, err = run(["gramps", "-y", "-O", name, "-e", xml_path, "-f", "gramps"], work, env)
    if code != 0 or not os.path.exists(xml_path):
        return messages, None
    with gzip.open(xml_path) as f:
        return messages, ET.parse(f).getroot()


def id_number(gramps_id):
    digits = re.findall(r"\d+", gramps_id or "")
    return int(digits[-1]) if digits else None


def dated_events(root):
    """(kind, number, event type) -> True when some event of that type has a real date."""
    events = {}
    for event in root.iter(NS + "event"):
        kind = event.findtext(NS + "type")
        dated = any(event.find(NS + t) is not None for t in ("dateval", "daterange", "datespan"))
        events[event.get("handle")] = (kind, dated)
    found = {}
    for tag, kind in ((NS + "person", "I"), (NS + "family", "F")):
        for record in root.iter(tag):
            number = id_number(record.get("id"))
            for ref in record.iter(NS + "eventref"):
                event_type, dated = events.get(ref.get("hlink"), (None, False))
                if event_type in EVENT_TYPES and number is not None:
                    key = (kind, number, event_type)
                    found[key] = found.get(key, False) or dated
    return found


def squeeze(text):
    return re.sub(r"\s+", " ", text).strip()


def as_text(raw):
    """A KIN value as kinexpt /G writes it: UTF-8 as it is, anything else read as code page 437."""
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError:
        return raw.decode("cp437")


def read_lines(path):
    with open(path, "rb") as f:
        data = f.read()
    return [line.strip(bytes(range(33))) for line in re.split(rb"\r\n|\r|\n", data)]


KIN_EVENTS = {b"INDI": {b"EVT1": "Birth", b"EVT2": "Death", b"EVT3": "Burial", b"EVT4": "Christening"},
              b"FAM": {b"EVT1": "Marriage", b"EVT2": "Divorce"}}


def holds_date(field):
    """A KIN date field with a whole year: one that GEDCOM can hold as a date."""
    return len(field) >= 14 and field[10:14].isdigit() and int(field[10:14]) > 0


def kin_facts(kin_path, drive):
    """The KIN file's individuals and families that are neither placeholders nor deleted,
    every note text of its individuals and families and of the record text files they name,
    and (kind, number, event type) of each event whose date field holds a whole year."""
    records = []
    notes = []
    text_files = []
    dated = {}
    links = {"person": set(), "family": set()}
    event = None
    for line in read_lines(kin_path):
        if not line or line[:1] == b"*":
            continue
        level, tag, value = line[:1], line[2:].split(b" ", 1)[0], line[2:].partition(b" ")[2]
        if level == b"0":
            if tag == b"TRLR":
                break
            number = value.strip()
            records.append({"kind": tag, "lines": [],
                            "number": int(number) + 1 if number.isdigit() else None})
            event = None
            continue
        if not records or records[-1]["kind"] not in KIN_EVENTS:
            continue
        record = records[-1]
        record["lines"].append((level, tag, value))
        if level == b"1":
            event = KIN_EVENTS[record["kind"]].get(tag)
        if level == b"2" and tag == b"DATE" and event and record["number"] is not None:
            key = ("I" if record["kind"] == b"INDI" else "F", record["number"], event)
            dated[key] = dated.get(key, False) or holds_date(value)
        if level in (b"1", b"2") and tag in (b"NOTE", b"FOOT") and value.strip():
            notes.append(as_text(value.lstrip(b" ")))
        if level == b"1" and tag == b"FILE":
            text_files.append(value.strip())
        link = value.strip()
        if level == b"1" and record["number"] is not None and link.isdigit():
            if record["kind"] == b"INDI" and tag in (b"MREC", b"PREC"):
                links["person"].add((record["number"], tag.decode(), int(link) + 1))
            if record["kind"] == b"FAM" and tag in (b"HUSB", b"WIFE", b"CHIL"):
                links["family"].add((record["number"], tag.decode(), int(link) + 1))
    people = families = 0
    for record in records:
        lines = record["lines"]
        deleted = any(level == b"1" and tag == b"FLAG" for level, tag, _ in lines)
        if record["kind"] == b"INDI":
            placeholder = all(tag == b"LAST" and value.strip() == b"*****" for _, tag, value in lines)
            people += not (placeholder or deleted)
        elif record["kind"] == b"FAM":
            families += bool(lines) and not deleted
    for name in text_files:
        host = os.path.join(drive, *name.decode("latin-1")[3:].split("\\"))
        if not os.path.exists(host):
            continue
        for line in read_lines(host):
            if not (line.startswith(b"1 NOTE ") and line[7:].strip()):
                continue
            text = line[7:]
            # A carried field's line holds the field: its value is the note text, and an
            # alias or a file name is none.
            marked = re.match(rb"(?i)(AKA|NOTE|FOOT|BIRT|DEAT|BURI|CHR|MARR|DIV|FILE|PATH) +- ", text)
            if marked or text.startswith(b"$$"):
                if marked and marked.group(1).upper().strip() in (b"AKA", b"FILE", b"PATH"):
                    continue
                if not marked:
                    continue
                text = text[marked.end():]
            if text.strip():
                notes.append(as_text(text))
    return people, families, notes, dated, links


def check_file(bin_dir, source, work):
    """The problems of one file, or None when kinmake refuses it (a UTF-16 file)."""
    drive = os.path.join(work, "c")
    folder = os.path.join(drive, "GEN")
    os.makedirs(folder)
    shutil.copyfile(source, os.path.join(folder, "SOURCE.GED"))
    env = {k: v for k, v in os.environ.items() if not k.startswith("KIN_DRIVE_")}
    env.update(KIN_DRIVE_C=drive, KIN_TODAY="2026-12-22")
    code, out, err = run([os.path.join(bin_dir, "kinmake"), "SOURCE.GED", "FIRST.KIN"], folder, env)
    if code == 1 and (b"UTF-16" in out or b"convert with /G" in out):
        # Refused by design: UTF-16, or identifiers whose links would name other records.
        return None
    if code != 0:
        return [f"kinmake exit {code}"], []
    code, out, err = run([os.path.join(bin_dir, "kinexpt"), "FIRST.KIN", "OUT.GED", "/G"],
                         folder, env)
    # Exit 6 and its line on standard error: a record text file the KIN file names could not
    # be read (the file carried a FILE note naming a file that is not there).
    notes_missing = code == 6 and b"Could not read: " in out and err.count(b"\n") == 1
    if (code != 0 or err) and not notes_missing:
        return [f"kinexpt /G exit {code} {err[:200]!r}"], []
    problems = []
    notices = []
    if any(name.startswith("@F") for name in os.listdir(folder)):
        problems.append("a marriage note file was written")
    out_path = os.path.join(folder, "OUT.GED")
    with open(out_path, "rb") as f:
        for number, line in enumerate(f.read().split(b"\r\n")[:-1], 1):
            try:
                line.decode("utf-8")
            except UnicodeDecodeError:
                problems.append(f"OUT.GED line {number} is no UTF-8")
                break
            if len(line) + 2 > 255:
                problems.append(f"OUT.GED line {number} is longer than 255")
                break
    source_path = os.path.join(folder, "SOURCE.GED")
    people, families, notes, kin_dated, links = kin_facts(os.path.join(folder, "FIRST.KIN"), drive)
    known = {normalise_message(m) for m in validator_messages(source_path, folder)}
    halves = 0
    for message in validator_messages(out_path, folder):
        if normalise_message(message) in known:
            continue
        if kin_disagrees(message, links):
            halves += 1
            continue
        problems.append(f"Gedcom.pm: {message}")
    if halves:
        notices.append(f"{halves} links of which the KIN file holds one half only (kinmake's numbering)")
    source_messages, source_root = gramps_read(source_path, work, "source")
    out_messages, out_root = gramps_read(out_path, work, "out")
    if out_root is None or source_root is None:
        return problems + ["Gramps read no database"], notices
    problems += [f"Gramps: {m} ({tag})" for m, tag in sorted(out_messages - source_messages)]
    counted = (len(list(out_root.iter(NS + "person"))), len(list(out_root.iter(NS + "family"))))
    if counted != (people, families):
        problems.append(f"Gramps counts {counted[0]} people and {counted[1]} families, "
                        f"the KIN file holds {people} and {families}")
    # A date that kinmake could not put into its KIN field (a year of three digits, a date
    # phrase) is not kinexpt's to restore: only dates the KIN file holds are checked.
    before, after = dated_events(source_root), dated_events(out_root)
    for key, dated in sorted(before.items()):
        if dated and kin_dated.get(key) and not after.get(key):
            problems.append(f"the date of {key} is no date in OUT.GED")
    note_text = squeeze(" ".join(t.text or "" for t in out_root.iter(NS + "text")))
    missing = [n for n in notes if squeeze(n) not in note_text]
    problems += [f"note text missing: {n[:60]!r}" for n in missing[:5]]
    return problems, notices


def check(bin_dir, source):
    with tempfile.TemporaryDirectory(prefix="kin-clients-") as work:
        return check_file(bin_dir, source, work)


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    bin_dir, example, public = (os.path.abspath(a) for a in sys.argv[1:])
    missing = have_readers()
    if missing:
        print(f"{missing}: skipped")
        return SKIPPED
    if not os.path.isdir(public):
        print(f"no public GEDCOM files at {public}: skipped")
        return SKIPPED
    sources = [example]
    for root, _, names in os.walk(public):
        sources += [os.path.join(root, n) for n in sorted(names) if n.lower().endswith(".ged")]
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(lambda s: check(bin_dir, s), sources))
    for source, result in zip(sources, results):
        label = os.path.relpath(source, os.path.dirname(os.path.dirname(source)))
        if result is None:
            print(f"skip {label} (kinmake refuses it: UTF-16, or numbered for /G only)")
            continue
        problems, notices = result
        for notice in notices:
            print(f"     {label}: {notice}")
        if problems:
            failed += 1
            print(f"FAIL {label}")
            for problem in problems[:12]:
                print(f"  {problem}")
        else:
            print(f"ok   {label}")
    print(f"{len(sources) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

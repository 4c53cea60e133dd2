#!/usr/bin/env python3
"""Checks that the converters never harm a file they found, whatever ends or disturbs a run.

Each group runs kinmake and kinexpt in fresh folders mapped as drive C: and checks, for every
run, what the console said, the exit code and the whole folder afterwards: each file that
was there before (the input, the earlier KIN or GEDCOM file, the targets of links) is the
same file with the same bytes unless the check names the change, and no file appears but
the announced ones; a temporary output `.NAME.<process>-<n>.tmp` never stays.

  interrupt      SIGINT, SIGTERM and SIGHUP in kinmake's first and second pass and while
                 kinexpt converts individuals and families, and runs ended by a runtime
                 error: the earlier output stays as it was, the temporary output is removed
  links          a link at a name a run creates is replaced as a name, never written through;
                 a record text file, LORENOTE.TMP or a marriage note file that is the input or
                 the output under another name is refused
  limit          more individuals or families than a KIN file numbers, and KIN record numbers
                 beyond 65535, below -1 or too long to be read, are refused and leave nothing
                 of the run; the limits convert, -1 and 65535 each to an identifier of its own
  lock           a second run writing in a folder that a run writes in is refused at once
  signals        every other signal whose default ends a run, in each phase, and a console
                 that is gone (a closed pipe), end it as SIGINT does; SIGKILL leaves the
                 temporary output, which the next run removes, and a temporary output whose
                 process is alive stays
  other_user     another user, who may not write the folder, cannot hold a run off: neither
                 by locking the folder nor through the lock file that a killed run left
  special_input  a FIFO, a device or a socket as the input is refused at once, a folder is
                 not found; a FIFO at a name a run creates is refused, never opened nor
                 removed
  backup         an output replaces an earlier file, which stays as its backup NAME~
  note_file_swap kinexpt reads back only the LORENOTE.TMP it wrote while another process
                 renames a link, a hard link, a link to /dev/zero or a FIFO over it: nothing
                 of another file is read, no notes are lost, and the run never spins
  numbered_backups  a replaced file whose backup name NAME~ is taken gets the next number,
                 NAME.~N~: the user's original and every other file stay through any runs
  changed_input  the GEDCOM file truncated, appended to or replaced while kinmake converts it
                 (plain and /G, held in either pass): refused, the earlier KIN file stays,
                 nothing of the run is left
  error_line     a name holding a line end, a tab, a zero byte or another control code gives
                 one line on standard error, the codes written as escapes
  read_back      kinmake's second pass reads back only the record text files it wrote: a
                 link, a hard link or a FIFO that another process renames over one while the
                 run goes on is refused, never read, and nothing waits or spins
  kept_text_files  a kinmake run that is refused, interrupted or ended by a runtime error
                 leaves the earlier record text files of the names it writes as they were and
                 none of its own; a run that ends in order replaces them

A run that is to be interrupted is first held with SIGSTOP, so the folder can be checked in
the state that the signal then meets; the signal is delivered when the run goes on.

Usage: safety.py BIN_DIR GROUP
"""

import fcntl
import hashlib
import os
import re
import resource
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time

TIME_BOUND = 120  # seconds for one run of a converter
POLL_SECONDS = 0.002
TODAY = "1996-12-09"
TEMPORARY_OUTPUT = re.compile(r"\.[^/]+\.\d+-\d+\.tmp")
RECORD_TEXT_FILE = re.compile(r"(PER|MAR)\d{5}\.TXT")
MARRIAGE_NOTE_FILE = re.compile(r"@F\d+@\.TXT|LORENOTE\.TMP")

# What a name must hold after a run, besides exact bytes: any regular file, or nothing.
ANY_FILE = "any file"
GONE = "gone"

EARLIER_KIN = b"0 HEAD \r\n0 INDI 00000\r\n1 FIRS Earlier\r\n1 LAST Run\r\n0 TRLR\r\n"
EARLIER_GED = b"0 HEAD \r\n0 @I1@ INDI\r\n1 NAME Earlier /Run/\r\n0 TRLR \r\n"
VICTIM = b"a file outside the drive that no run may write\n"


def gedcom(individuals, families=0, noted=(), noted_families=(), extra=b""):
    """A GEDCOM file of plain individuals @I1@.. and families @F1@..; the numbers in
    `noted` and `noted_families` carry a note, so their record text files are made."""
    parts = [b"0 HEAD\n1 CHAR ANSI\n"]
    for i in range(1, individuals + 1):
        parts.append(b"0 @I%d@ INDI\n1 NAME Given%d /Family%d/\n" % (i, i, i % 97))
        if i in noted:
            parts.append(b"1 NOTE note of %d\n" % i)
    for f in range(1, families + 1):
        parts.append(b"0 @F%d@ FAM\n" % f)
        if f in noted_families:
            parts.append(b"1 NOTE note of family %d\n" % f)
    parts.append(extra)
    parts.append(b"0 TRLR\n")
    return b"".join(parts)


def big_gedcom(individuals):
    """A file large enough that each of kinmake's passes lasts long enough to be caught: every
    individual has events and a note of three lines, every second couple a family note."""
    parts = [b"0 HEAD\n1 CHAR ANSI\n"]
    for i in range(1, individuals + 1):
        parts.append(
            b"0 @I%d@ INDI\n1 NAME Given%d Middle /Family%d/\n1 SEX %s\n"
            b"1 BIRT\n2 DATE 12 MAR %d\n2 PLAC Springfield, Sangamon, Illinois\n"
            b"1 DEAT\n2 DATE ABT %d\n2 PLAC Salem, Marion, Oregon, USA\n"
            b"1 NOTE a note of individual %d\n2 CONT that goes on\n2 CONT for three lines\n"
            b"1 FAMS @F%d@\n"
            % (i, i, i % 97, b"MF"[i % 2:i % 2 + 1], 1800 + i % 150, 1860 + i % 150, i,
               (i + 1) // 2))
    for f in range(1, individuals // 2 + 1):
        parts.append(b"0 @F%d@ FAM\n1 HUSB @I%d@\n1 WIFE @I%d@\n1 MARR\n2 DATE 1 JUN %d\n"
                     % (f, 2 * f - 1, 2 * f, 1830 + f % 150))
        if f % 2:
            parts.append(b"1 NOTE a note of family %d\n" % f)
    parts.append(b"0 TRLR\n")
    return b"".join(parts)


def big_kin(individuals):
    """A KIN file large enough that kinexpt's conversion can be caught; every tenth family
    has notes, so marriage note files and LORENOTE.TMP are in use."""
    parts = [b"0 HEAD \r\n"]
    for i in range(individuals):
        parts.append(b"0 INDI %05d\r\n1 FIRS Given%d\r\n1 MIDD Middle\r\n1 LAST Family%d\r\n"
                     b"1 SEX  %s\r\n1 EVT1\r\n2 DATE 000 03-12-%d\r\n2 DETL Springfield\r\n"
                     b"2 ADR1 Sangamon\r\n2 ADR2 Illinois\r\n1 NOTE a note of individual %d\r\n"
                     b"1 MREC %05d\r\n"
                     % (i, i, i % 97, b"MF"[i % 2:i % 2 + 1], 1800 + i % 150, i, i // 2))
    for f in range(individuals // 2):
        parts.append(b"0 FAM  %05d\r\n1 HUSB %05d\r\n1 WIFE %05d\r\n" % (f, 2 * f, 2 * f + 1))
        if f % 10 == 0:
            parts.append(b"1 NOTE a note of family %d\r\n" % f)
    parts.append(b"0 TRLR \r\n")
    return b"".join(parts)


def entry(path):
    """What stands at a path, as far as a check compares it: a file is the same file (inode)
    with the same bytes and permissions."""
    status = os.lstat(path)
    if stat.S_ISLNK(status.st_mode):
        return ("link", os.readlink(path))
    if stat.S_ISDIR(status.st_mode):
        return ("folder",)
    if stat.S_ISFIFO(status.st_mode):
        return ("fifo", status.st_ino)
    if stat.S_ISREG(status.st_mode):
        with open(path, "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        return ("file", digest, status.st_ino, stat.S_IMODE(status.st_mode))
    return ("other", status.st_mode)


def default_signals():
    # The converters guard only signals that are not ignored: start them as a shell would.
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, signal.SIG_DFL)


def console_lines(out):
    return re.split(rb"[\r\n]", out)


class Result:
    def __init__(self, code, out, err, before, after):
        self.code, self.out, self.err, self.before, self.after = code, out, err, before, after


class Case:
    """One check: a folder holding drive C: (c/) and, beside it, files outside the drive."""

    def __init__(self, group, label):
        self.group = group
        self.label = label
        group.count += 1
        self.root = os.path.join(group.base, f"case{group.count}")
        self.drive = os.path.join(self.root, "c")
        os.makedirs(self.drive)
        self.problems = []
        self.runs = 0

    def path(self, name):
        return os.path.normpath(os.path.join(self.drive, name))

    def write(self, name, data, mode=None):
        path = self.path(name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        if mode is not None:
            os.chmod(path, mode)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def listing(self):
        """Every entry of the case folder by its name relative to the drive (`../victim` is
        beside the drive)."""
        found = {}
        for folder, folders, files in os.walk(self.root):
            for name in folders + files:
                path = os.path.join(folder, name)
                key = os.path.relpath(path, self.drive)
                if key != ".":
                    found[key] = entry(path)
        return found

    def environment(self):
        env = {k: v for k, v in os.environ.items() if not k.startswith("KIN_")}
        env["KIN_DRIVE_C"] = self.drive
        env["KIN_TODAY"] = TODAY
        return env

    def program(self, name):
        return os.path.join(self.group.bin_dir, name)

    def run(self, program, *args, cwd=""):
        before = self.listing()
        try:
            with open(self.group.keyboard, "rb") as keyboard:
                done = subprocess.run([self.program(program), *args], cwd=self.path(cwd),
                                      env=self.environment(), stdin=keyboard,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                      timeout=TIME_BOUND, preexec_fn=default_signals)
            code, out, err = done.returncode, done.stdout, done.stderr
        except subprocess.TimeoutExpired as expired:
            code, out, err = None, expired.stdout or b"", expired.stderr or b""
            self.problems.append(f"{program} {' '.join(args)} did not end within {TIME_BOUND} s")
        return Result(code, out, err, before, self.listing())

    def start(self, program, *args, cwd=""):
        """A run in the background whose console goes to a file beside the case folder."""
        self.runs += 1
        console = f"{self.root}.run{self.runs}.out"
        errors = f"{self.root}.run{self.runs}.err"
        with open(console, "wb") as out, open(errors, "wb") as err, \
                open(self.group.keyboard, "rb") as keyboard:
            process = subprocess.Popen([self.program(program), *args], cwd=self.path(cwd),
                                       env=self.environment(), stdin=keyboard,
                                       stdout=out, stderr=err, preexec_fn=default_signals,
                                       start_new_session=True)
        return Background(process, console, errors)

    def expect(self, result, code, says=(), never_says=(), changes=None, may_appear=None):
        """The exit code, whole console lines that must be there, texts that must not, and
        the folder: names in `changes` must hold what is given there (bytes, ANY_FILE, GONE,
        an entry tuple or a function of the path that returns a problem or None); names that
        match `may_appear` may be created or replaced by regular files; every other entry
        must be as it was."""
        changes = changes or {}
        earlier_problems = len(self.problems)
        if result.code != code:
            self.problems.append(f"exit code {result.code}, expected {code}")
        # A run that ends with a status other than 0 names the file and the cause in one line
        # of standard error; a conversion and a run stopped by a signal write none.
        if result.code is not None and result.code > 0:
            if not DIAGNOSTIC_LINE.fullmatch(result.err):
                self.problems.append(f"standard error is not one diagnostic line: "
                                     f"{result.err[:600]!r}")
        elif result.err:
            self.problems.append(f"standard error: {result.err[:600]!r}")
        lines = console_lines(result.out)
        for line in says:
            if line.encode("latin-1") not in lines:
                self.problems.append(f"the console did not say {line!r}")
        for text in never_says:
            if text.encode("latin-1") in result.out:
                self.problems.append(f"the console said {text!r}")
        if len(self.problems) > earlier_problems:
            tail = result.out[-500:].replace(b"\r", b"\n")
            self.problems.append(f"the console ended: {tail!r}")
        for name, wanted in changes.items():
            self.problems.extend(self.holds(name, result.after.get(name), wanted))
        for name in sorted(set(result.before) | set(result.after)):
            if name in changes:
                continue
            was, now = result.before.get(name), result.after.get(name)
            if was == now:
                continue
            if now is None:
                self.problems.append(f"{name} was removed")
            elif TEMPORARY_OUTPUT.fullmatch(os.path.basename(name)):
                self.problems.append(f"the temporary output {name} stayed")
            elif may_appear and may_appear.fullmatch(os.path.basename(name)) and now[0] == "file":
                continue
            elif was is None:
                self.problems.append(f"{name} appeared")
            else:
                self.problems.append(f"{name} changed: {was[0]} became {now[0]}")

    def holds(self, name, now, wanted):
        if wanted is GONE:
            return [] if now is None else [f"{name} should be gone, it is a {now[0]}"]
        if now is None:
            return [f"{name} is missing"]
        if wanted is ANY_FILE:
            return [] if now[0] == "file" else [f"{name} should be a file, it is a {now[0]}"]
        if isinstance(wanted, bytes):
            if now[0] != "file":
                return [f"{name} should be a file, it is a {now[0]}"]
            held = self.read(name)
            return [] if held == wanted else [f"{name} holds {held[:300]!r}, expected {wanted[:300]!r}"]
        if isinstance(wanted, tuple):
            return [] if now == wanted else [f"{name} is {now}, expected {wanted}"]
        problem = wanted(self.path(name))
        return [f"{name}: {problem}"] if problem else []

    def finish(self):
        self.group.report(self.label, self.problems)


class Background:
    """A run going on in the background, watched through the file its console goes to."""

    def __init__(self, process, console, errors):
        self.process = process
        self.console_path = console
        self.errors_path = errors
        self.out = b""

    def console(self):
        with open(self.console_path, "rb") as f:
            f.seek(len(self.out))
            self.out += f.read()
        return self.out

    def errors(self):
        with open(self.errors_path, "rb") as f:
            return f.read()

    def hold_when(self, ready):
        """Polls until ready(console) is true, then stops the run with SIGSTOP and waits until
        it is stopped. False when the run ended first."""
        deadline = time.monotonic() + TIME_BOUND
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                return False
            if ready(self.console()):
                os.kill(self.process.pid, signal.SIGSTOP)
                return self.wait_stopped()
            time.sleep(POLL_SECONDS)
        return False

    def wait_stopped(self):
        deadline = time.monotonic() + TIME_BOUND
        while time.monotonic() < deadline:
            try:
                with open(f"/proc/{self.process.pid}/stat", "rb") as f:
                    state = f.read().rsplit(b")", 1)[1].split()[0]
            except OSError:
                return False
            if state in (b"T", b"t"):
                self.console()  # whatever it wrote before it stopped
                return True
            if state in (b"Z", b"X"):
                return False
            time.sleep(POLL_SECONDS)
        return False

    def signal_and_wait(self, number):
        """Delivers the signal and lets the run go on to meet it; the exit code."""
        os.kill(self.process.pid, number)
        return self.resume()

    def resume(self):
        os.kill(self.process.pid, signal.SIGCONT)
        try:
            code = self.process.wait(timeout=TIME_BOUND)
        except subprocess.TimeoutExpired:
            self.process.kill()
            code = self.process.wait()
        self.console()
        return code

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


DIAGNOSTIC_LINE = re.compile(rb"(kinmake|kinexpt): [^\n]+\n")


class Group:
    def __init__(self, bin_dir, name):
        self.bin_dir = bin_dir
        self.name = name
        self.base = tempfile.mkdtemp(prefix=f"kin-safety-{name}-")
        self.count = 0
        self.failed = 0
        # No keyboard: an empty file, so every keyboard read ends at once (as /dev/null
        # would, where it is a device).
        self.keyboard = os.path.join(self.base, "keyboard")
        open(self.keyboard, "wb").close()

    def case(self, label):
        return Case(self, label)

    def report(self, label, problems):
        if problems:
            self.failed += 1
            print(f"FAIL {self.name}: {label}")
            for problem in problems:
                print(f"  {problem}")
        else:
            print(f"ok   {self.name}: {label}")
        sys.stdout.flush()


def temporary_outputs(case, folder, target, pid):
    pattern = re.compile(r"\.%s\.%d-\d+\.tmp" % (re.escape(target), pid))
    return [n for n in os.listdir(case.path(folder)) if pattern.fullmatch(n)]


def temporary_output_size(case, target, pid):
    """The size of the run's temporary output beside the target; -1 when there is none, also
    when it was renamed into place since the listing."""
    names = temporary_outputs(case, "", target, pid)
    try:
        return os.path.getsize(case.path(names[0])) if names else -1
    except FileNotFoundError:
        return -1


# ---------------------------------------------------------------------------------------
# interrupt

# Each phase: the console line that shows it, the text that must not be there yet when the
# run is held, and the file whose presence shows the run is well inside it (besides a
# temporary output that holds lines, once the output is being written).
PHASES = {
    "its first pass": ("Pass1, extracting NOTES", "Pass2, Converting:", "PER00000.TXT"),
    "its second pass": ("Pass2, Converting: C:\\FAMILY.GED", "     Read:", None),
    "the individuals": ("Converting: C:\\FAMILY.KIN to: C:\\FAMILY.GED", "     Read:", None),
    "the families": ("Converting: C:\\FAMILY.KIN to: C:\\FAMILY.GED", "     Read:", "@F1@.TXT"),
}
# (program, phase, signal): each signal at least once, each phase of both programs.
INTERRUPTS = [
    ("kinmake", "its first pass", signal.SIGTERM),
    ("kinmake", "its first pass", signal.SIGHUP),
    ("kinmake", "its second pass", signal.SIGTERM),
    ("kinmake", "its second pass", signal.SIGINT),
    ("kinexpt", "the individuals", signal.SIGTERM),
    ("kinexpt", "the families", signal.SIGINT),
    ("kinexpt", "the families", signal.SIGHUP),
]
BIG_INDIVIDUALS = 40000


HOLD_TRIES = 3  # a busy machine may let a run end before it is caught in its phase


def interrupted_run(group, program, phase, number, big_input):
    for attempt in range(1, HOLD_TRIES + 1):
        if interrupted_attempt(group, program, phase, number, big_input, attempt == HOLD_TRIES):
            return


def interrupted_attempt(group, program, phase, number, big_input, last):
    """One run held in its phase and signalled; False, with nothing reported, when the run
    ended before it could be held and another attempt follows."""
    case = group.case(f"{program} stopped by {signal.Signals(number).name} in {phase}")
    shown, hidden, sign = PHASES[phase]
    if program == "kinmake":
        case.write("FAMILY.GED", big_input)
        case.write("FAMILY.KIN", EARLIER_KIN)
        target, created, gone = "FAMILY.KIN", RECORD_TEXT_FILE, {}
    else:
        case.write("FAMILY.KIN", big_input)
        case.write("FAMILY.GED", EARLIER_GED)
        # The note file is the run's own: an interrupted run removes it too.
        target, created, gone = "FAMILY.GED", MARRIAGE_NOTE_FILE, {"LORENOTE.TMP": GONE}
    seen, not_yet = shown.encode(), hidden.encode()
    before = case.listing()
    run = case.start(program, "FAMILY")

    def ready(console):
        if seen not in console or not_yet in console:
            return False
        if sign and not os.path.exists(case.path(sign)):
            return False
        # The temporary output stands from the start of the run; it is looked for once the
        # run is held, as the listing of a folder of record text files takes a while.
        return True

    try:
        if not run.hold_when(ready):
            if not last:
                return False
            case.problems.append(f"the run ended before it could be held in {phase}: "
                                 "make the input larger")
        else:
            if not_yet in run.out:
                case.problems.append(f"the run had left {phase} when it was held: "
                                     "make the input larger")
            if len(temporary_outputs(case, "", target, run.process.pid)) != 1:
                case.problems.append("no temporary output named after the run while it ran")
            if os.path.lexists(case.path(target + "~")):
                case.problems.append("a backup was made before the run ended")
            code = run.signal_and_wait(number)
            result = Result(code, run.out, run.errors(), before, case.listing())
            case.expect(result, -number, says=[shown], never_says=[hidden], changes=gone,
                        may_appear=created)
    finally:
        run.kill()
    case.finish()
    return True


def runtime_error_runs(group):
    # A run that ends with a runtime error removes its temporary output; the earlier output
    # stays the same file with the same bytes.
    case = group.case("kinmake ended by a runtime error keeps the earlier KIN file")
    case.write("FAMILY.GED", gedcom(2, noted={1}))
    case.write("FAMILY.KIN", EARLIER_KIN)
    os.mkdir(case.path("PER00000.TXT"))  # a record text file that cannot be created
    result = case.run("kinmake", "FAMILY")
    case.expect(result, 5, says=["Runtime error 5"], never_says=["Pass2"])
    case.finish()

    case = group.case("kinexpt ended by a runtime error keeps the earlier GEDCOM file")
    case.write("FAMILY.KIN", SPILLED_FAMILY_KIN)
    case.write("FAMILY.GED", EARLIER_GED)
    os.mkdir(case.path("LORENOTE.TMP"))
    result = case.run("kinexpt", "FAMILY")
    case.expect(result, 5, says=["Runtime error 5"], never_says=["Read:"])
    case.finish()


def interrupt(group):
    inputs = {"kinmake": big_gedcom(BIG_INDIVIDUALS), "kinexpt": big_kin(BIG_INDIVIDUALS)}
    for program, phase, number in INTERRUPTS:
        interrupted_run(group, program, phase, number, inputs[program])
    runtime_error_runs(group)


# ---------------------------------------------------------------------------------------
# links

NOTED_FAMILY = gedcom(2, families=1, noted={1, 2}, noted_families={1})
FAMILY_NOTE_KIN = (b"0 HEAD \r\n0 INDI 00000\r\n1 FIRS Ann\r\n1 LAST Lee\r\n"
                   b"0 FAM  00000\r\n1 HUSB 00000\r\n1 NOTE a family note\r\n0 TRLR \r\n")
# A family whose notes outgrow memory (64 KiB), so kinexpt needs its note file LORENOTE.TMP;
# fewer notes go from memory straight into the marriage note file.
SPILLED_FAMILY_KIN = (b"0 HEAD \r\n0 FAM  00000\r\n1 HUSB 00000\r\n"
                      + b"".join(b"1 NOTE %03d %s\r\n" % (n, b"x" * 240) for n in range(300))
                      + b"0 TRLR \r\n")

# (what the link stands for, program, input name, input, link name, what the name holds
# after the run, link targets to try). A link is replaced as a name whatever it points at:
# a file outside the drive, nothing, or the input itself.
OUTSIDE, DANGLING, INPUT = "../victim", "../absent", "the input"
LINKS = [
    ("record text file", "kinmake", "FAMILY.GED", NOTED_FAMILY, "PER00000.TXT",
     b"1 NOTE note of 1\r\n", (OUTSIDE, DANGLING, INPUT)),
    ("record text file in lower case", "kinmake", "FAMILY.GED", NOTED_FAMILY, "per00001.txt",
     b"1 NOTE note of 2\r\n", (OUTSIDE, DANGLING, INPUT)),
    ("family text file", "kinmake", "FAMILY.GED", NOTED_FAMILY, "MAR00000.TXT",
     b"1 NOTE note of family 1\r\n", (OUTSIDE, DANGLING, INPUT)),
    ("KIN file", "kinmake", "FAMILY.GED", NOTED_FAMILY, "FAMILY.KIN", ANY_FILE, (OUTSIDE, DANGLING)),
    ("KIN file's backup", "kinmake", "FAMILY.GED", NOTED_FAMILY, "FAMILY.KIN~", None,
     (OUTSIDE, DANGLING, INPUT)),
    ("marriage note file", "kinexpt", "FAMILY.KIN", FAMILY_NOTE_KIN, "@F1@.TXT",
     b"1 NOTE NOTE - a family note\r\n", (OUTSIDE, DANGLING, INPUT)),
    ("LORENOTE.TMP", "kinexpt", "FAMILY.KIN", SPILLED_FAMILY_KIN, "LORENOTE.TMP", GONE,
     (OUTSIDE, DANGLING, INPUT)),
    ("GEDCOM file", "kinexpt", "FAMILY.KIN", FAMILY_NOTE_KIN, "FAMILY.GED", ANY_FILE,
     (OUTSIDE, DANGLING)),
]


def replaced_links(group):
    shown = {OUTSIDE: "a file outside the drive", DANGLING: "nothing", INPUT: "the input"}
    for label, program, input_name, data, link, holds, targets in LINKS:
        for target in targets:
            # A link at the backup name is not replaced but kept (holds is None).
            fate = "is replaced" if holds is not None else "stays"
            case = group.case(f"{program}: a link at the {label} to {shown[target]} {fate}")
            case.write(input_name, data)
            with open(os.path.join(case.root, "victim"), "wb") as f:
                f.write(VICTIM)
            output = "FAMILY.KIN" if program == "kinmake" else "FAMILY.GED"
            if link == "FAMILY.KIN~":
                case.write("FAMILY.KIN", EARLIER_KIN)
            os.symlink(input_name if target is INPUT else target, case.path(link))
            link_entry = case.listing()[link]
            result = case.run(program, "FAMILY")
            changes = {link: holds, output: ANY_FILE}
            if link == output:
                # The earlier output was the link: it is kept as the backup, still a link.
                changes[output + "~"] = link_entry
            elif link == "FAMILY.KIN~":
                # Whatever stands at the backup name stays: the earlier KIN file takes the
                # next one.
                changes[link] = link_entry
                changes["FAMILY.KIN.~1~"] = EARLIER_KIN
            if program == "kinmake":
                changes.update({n: ANY_FILE for n in ("PER00000.TXT", "PER00001.TXT", "MAR00000.TXT")
                                if n.lower() != link.lower()})
            else:
                changes.setdefault("@F1@.TXT", ANY_FILE)
            case.expect(result, 0, changes=changes)
            if os.path.lexists(os.path.join(case.root, "absent")):
                case.problems.append("a file was created through a dangling link")
            case.finish()


# A record text file, LORENOTE.TMP or marriage note file whose name is the input or the
# existing output under another name (a link or a hard link) is never written: kinmake and a
# LORENOTE.TMP end the run with a runtime error, a marriage note file is reported and passed
# over. (label, program, argument, files, links as (kind, existing name, new name), exit
# code, console line, what changes; EARLIER is the file that stood at the name without "~").
EARLIER = "the earlier file"
REFUSED_NAMES = [
    ("kinmake: the input is a link to the record text file it would create", "kinmake", "fam.ged",
     {"PER00000.TXT": gedcom(1, noted={1})}, [("link", "PER00000.TXT", "fam.ged")],
     5, "Runtime error 5", {}),
    ("kinmake: the input has a second name, the family text file it would create", "kinmake", "FAMILY",
     {"FAMILY.GED": b"0 HEAD\n0 @F1@ FAM\n1 NOTE x\n0 TRLR\n"}, [("hard", "FAMILY.GED", "MAR00000.TXT")],
     5, "Runtime error 5", {}),
    ("kinmake: the earlier KIN file has a second name, a record text file", "kinmake", "FAMILY",
     {"FAMILY.GED": gedcom(1, noted={1}), "FAMILY.KIN": EARLIER_KIN},
     [("hard", "FAMILY.KIN", "PER00000.TXT")], 5, "Runtime error 5", {}),
    ("kinmake: the KIN file named is a link to a record text file", "kinmake", "FAMILY",
     {"FAMILY.GED": gedcom(1, noted={1}), "PER00000.TXT": EARLIER_KIN},
     [("link", "PER00000.TXT", "FAMILY.KIN")], 5, "Runtime error 5", {}),
    ("kinexpt: the input has a second name, the marriage note file", "kinexpt", "FAMILY",
     {"FAMILY.KIN": FAMILY_NOTE_KIN}, [("hard", "FAMILY.KIN", "@F1@.TXT")],
     0, "Could not write: @F1@.TXT", {"FAMILY.GED": ANY_FILE}),
    ("kinexpt: the input is a link to the marriage note file", "kinexpt", "FAMILY",
     {"@F1@.TXT": FAMILY_NOTE_KIN}, [("link", "@F1@.TXT", "FAMILY.KIN")],
     0, "Could not write: @F1@.TXT", {"FAMILY.GED": ANY_FILE}),
    # The earlier file keeps its second name and becomes the backup; the new file replaces it.
    ("kinexpt: the earlier GEDCOM file has a second name, the marriage note file", "kinexpt", "FAMILY",
     {"FAMILY.KIN": FAMILY_NOTE_KIN, "FAMILY.GED": EARLIER_GED}, [("hard", "FAMILY.GED", "@F1@.TXT")],
     0, "Could not write: @F1@.TXT", {"FAMILY.GED": ANY_FILE, "FAMILY.GED~": EARLIER}),
    ("kinexpt: the input has a second name, LORENOTE.TMP", "kinexpt", "FAMILY",
     {"FAMILY.KIN": SPILLED_FAMILY_KIN, "FAMILY.GED": EARLIER_GED},
     [("hard", "FAMILY.KIN", "LORENOTE.TMP")],
     5, "Runtime error 5", {}),
]


def refused_links(group):
    for label, program, argument, files, made_links, code, message, changes in REFUSED_NAMES:
        case = group.case(label)
        for name, data in files.items():
            case.write(name, data)
        for kind, existing, name in made_links:
            if kind == "hard":
                os.link(case.path(existing), case.path(name))
            else:
                os.symlink(existing, case.path(name))
        result = case.run(program, argument)
        changes = {name: result.before.get(name[:-1]) if wanted is EARLIER else wanted
                   for name, wanted in changes.items()}
        case.expect(result, code, says=[message], never_says=["Pass2", "Read:"] if code else [],
                    changes=changes)
        case.finish()


def links(group):
    replaced_links(group)
    refused_links(group)


# ---------------------------------------------------------------------------------------
# limit

LIMIT = 65536
TOO_MANY_INDIVIDUALS = "Too many individuals: 65537 reached, a KIN file numbers at most 65536"
TOO_MANY_FAMILIES = "Too many families: 65537 reached, a KIN file numbers at most 65536"
BEYOND = "A record number beyond 65535 would give two records one identifier: "


def record_numbers(data, kind):
    return [int(line[7:12]) for line in data.split(b"\r\n") if line.startswith(b"0 " + kind)]


def kinmake_over_limit(group):
    # The first pass stops at the first record beyond the limit: no KIN file, no backup, and
    # the record text files this run made are removed again; one an earlier run left stays.
    # Placeholders for the numbers skipped count as records; a record below the count is
    # refused before that, since links to it would name another record.
    placeholders = gedcom(0, extra=b"0 @I1@ INDI\n1 NOTE first\n0 @I65535@ INDI\n1 NOTE last\n"
                                   b"0 @F1@ FAM\n1 NOTE family\n0 @I2@ INDI\n1 NOTE 65536th\n"
                                   b"0 @I3@ INDI\n1 NOTE beyond\n")
    cases = [
        ("65,537 individuals", gedcom(LIMIT + 1, families=1, noted={1, 2, 3}, noted_families={1}),
         TOO_MANY_INDIVIDUALS),
        ("65,537 families", gedcom(2, families=LIMIT + 1, noted={1}, noted_families={1, 2, 3}),
         TOO_MANY_FAMILIES),
        ("a record after a higher one", placeholders,
         "@I2@ stands after @I65535@: links to it would name another individual; convert with /G"),
    ]
    for label, data, message in cases:
        case = group.case(f"kinmake refuses {label}")
        case.write("FAMILY.GED", data)
        case.write("FAMILY.KIN", EARLIER_KIN)
        case.write("PER00009.TXT", b"1 NOTE left by an earlier run\r\n")
        result = case.run("kinmake", "FAMILY")
        case.expect(result, 1, says=[message], never_says=["Pass2"])
        case.finish()


def kinmake_at_limit(group):
    # GEDCOM identifiers go up to 65536, the KIN number 65535: the 65,536th record of each
    # kind gets a KIN record and a text file of its own.
    extra = b"0 @I65536@ INDI\n1 NOTE the 65536th\n0 @F65536@ FAM\n1 NOTE the 65536th family\n"
    case = group.case("kinmake converts 65,536 individuals and 65,536 families")
    case.write("FAMILY.GED", gedcom(LIMIT - 1, families=LIMIT - 1, noted={1}, extra=extra))
    case.write("FAMILY.KIN", EARLIER_KIN)

    def every_record_once(path):
        with open(path, "rb") as f:
            data = f.read()
        if record_numbers(data, b"INDI") != list(range(LIMIT)):
            return "the individuals are not numbered 0 to 65535 once each"
        if len(record_numbers(data, b"FAM ")) != LIMIT:
            return "there are not 65,536 families"
        return None

    result = case.run("kinmake", "FAMILY")
    case.expect(result, 0, says=["TextFiles: 3"], never_says=["Invalid number", "Too many"], changes={
        "FAMILY.KIN": every_record_once,
        "FAMILY.KIN~": result.before["FAMILY.KIN"],
        "PER00000.TXT": b"1 NOTE note of 1\r\n",
        "PER65535.TXT": b"1 NOTE the 65536th\r\n",
        "MAR65535.TXT": b"1 NOTE the 65536th family\r\n",
    })
    case.finish()


FAMILY_FIRST = b"0 HEAD \r\n0 FAM  00000\r\n1 NOTE a family note\r\n0 INDI 00000\r\n1 LAST Lee\r\n"
BELOW = "A record number below -1 has no GEDCOM identifier: "
# (what has no identifier, KIN lines after a family with a note, the refusal the console
# shows).
KIN_NUMBERS_REFUSED = [
    ("an individual's record number", b"0 INDI 70000\r\n1 LAST Far\r\n", BEYOND + "70000"),
    ("a family's record number", b"0 FAM  070000\r\n", BEYOND + "70000"),
    ("a child link", b"0 FAM  00001\r\n1 CHIL 70000\r\n", BEYOND + "70000"),
    ("a husband link of 65536", b"0 FAM  00001\r\n1 HUSB 65536\r\n", BEYOND + "65536"),
    ("a record number too long to be read among -1, 65535 and 00000",
     b"0 INDI -1\r\n0 INDI 65535\r\n0 INDI 99999999999999999999\r\n0 INDI 00000\r\n",
     BEYOND + "99999999999999999999"),
    ("a husband link too long to be read", b"0 FAM  00001\r\n1 HUSB 4294967296\r\n",
     BEYOND + "4294967296"),
    ("an individual's record number below -1", b"0 INDI -2\r\n", BELOW + "-2"),
    ("a wife link below -1 too long to be read", b"0 FAM  00001\r\n1 WIFE -99999999999\r\n",
     BELOW + "-99999999999"),
]
# -1 and 65535 are the ends of the range: each record and link of them keeps an identifier
# of its own, @I0@ and @I65536@, and the family 65535 its own marriage note file.
KIN_NUMBERS_ENDS = (b"0 INDI -1\r\n0 INDI 65535\r\n0 FAM  65535\r\n1 HUSB 65535\r\n"
                    b"1 WIFE -1\r\n1 NOTE the last family\r\n")


def kinexpt_numbers(group):
    for label, lines, refusal in KIN_NUMBERS_REFUSED:
        case = group.case(f"kinexpt refuses {label}")
        case.write("FAMILY.KIN", FAMILY_FIRST + lines + b"0 TRLR \r\n")
        case.write("FAMILY.GED", EARLIER_GED)
        case.write("@F9@.TXT", b"1 NOTE left by an earlier run\r\n")
        result = case.run("kinexpt", "FAMILY")
        wrong_side = "below -1" if refusal.startswith(BEYOND) else "beyond 65535"
        case.expect(result, 1, says=[refusal], never_says=["Read:", wrong_side])
        if wrong_side.encode() in result.err:
            case.problems.append(f"standard error says {wrong_side}: {result.err!r}")
        case.finish()

    def each_once(path):
        with open(path, "rb") as f:
            lines = f.read().split(b"\r\n")
        for line in (b"0 @I0@ INDI", b"0 @I1@ INDI", b"0 @I65536@ INDI", b"0 @F1@ FAM",
                     b"0 @F65536@ FAM", b"1 HUSB @I65536@", b"1 WIFE @I0@"):
            if lines.count(line) != 1:
                return f"{line!r} stands {lines.count(line)} times, not once"
        return None

    for switches in ([], ["/G"]):
        case = group.case(f"kinexpt {' '.join(switches + [''])}converts the numbers -1 and 65535 "
                          "to identifiers of their own")
        case.write("FAMILY.KIN", FAMILY_FIRST + KIN_NUMBERS_ENDS + b"0 TRLR \r\n")
        case.write("FAMILY.GED", EARLIER_GED)
        result = case.run("kinexpt", *switches, "FAMILY")
        changes = {"FAMILY.GED": each_once, "FAMILY.GED~": EARLIER_GED}
        if not switches:
            changes.update({"@F1@.TXT": b"1 NOTE NOTE - a family note\r\n",
                            "@F65536@.TXT": b"1 NOTE NOTE - the last family\r\n"})
        case.expect(result, 0, changes=changes)
        case.finish()


def limit(group):
    kinmake_over_limit(group)
    kinmake_at_limit(group)
    kinexpt_numbers(group)


# ---------------------------------------------------------------------------------------
# lock

BUSY = "Another run is writing in {}: try again when it has ended"
LOCK_FILE = ".kin.lock"

# (program, working folder, arguments, folder held, the DOS name refused or None when the run
# goes on). kinmake writes in the KIN file's folder, the input's and the current one;
# kinexpt in the GEDCOM file's folder and the current one, not in the input's.
HELD_FOLDERS = [
    ("kinmake", "", ["FAMILY.GED"], "", "C:\\"),
    ("kinmake", "WORK", ["C:\\GED\\FAMILY.GED", "C:\\OUT\\FAMILY.KIN"], "OUT", "C:\\OUT"),
    ("kinmake", "WORK", ["C:\\GED\\FAMILY.GED", "C:\\OUT\\FAMILY.KIN"], "GED", "C:\\GED"),
    ("kinmake", "WORK", ["C:\\GED\\FAMILY.GED", "C:\\OUT\\FAMILY.KIN"], "WORK", "C:\\WORK"),
    ("kinmake", "WORK", ["C:\\GED\\FAMILY.GED", "C:\\LINKED\\FAMILY.KIN"], "OUT", "C:\\LINKED"),
    ("kinexpt", "", ["FAMILY.KIN"], "", "C:\\"),
    ("kinexpt", "WORK", ["C:\\KIN\\FAMILY.KIN", "C:\\OUT\\FAMILY.GED"], "OUT", "C:\\OUT"),
    ("kinexpt", "WORK", ["C:\\KIN\\FAMILY.KIN", "C:\\OUT\\FAMILY.GED"], "WORK", "C:\\WORK"),
    ("kinexpt", "WORK", ["C:\\KIN\\FAMILY.KIN", "C:\\OUT\\FAMILY.GED"], "KIN", None),
]


def lock_fixture(case):
    for folder in ("GED", "KIN", "OUT", "WORK"):
        os.makedirs(case.path(folder), exist_ok=True)
    os.symlink("OUT", case.path("LINKED"))
    for folder in ("", "GED"):
        case.write(os.path.join(folder, "FAMILY.GED"), gedcom(2, families=1, noted={1}, noted_families={1}))
    for folder in ("", "KIN"):
        case.write(os.path.join(folder, "FAMILY.KIN"), FAMILY_NOTE_KIN)
    case.write("OUT/FAMILY.KIN", EARLIER_KIN)
    case.write("OUT/FAMILY.GED", EARLIER_GED)


def held_folders(group):
    for program, cwd, args, held, refused in HELD_FOLDERS:
        shown = "C:\\" + held
        outcome = f"refused, naming {refused}" if refused else "goes on"
        case = group.case(f"{program} {' '.join(args)} in C:\\{cwd} while {shown} is held: {outcome}")
        lock_fixture(case)
        # Held as a run holds it: a lock on the folder's lock file.
        handle = os.open(os.path.join(case.path(held), LOCK_FILE), os.O_RDWR | os.O_CREAT, 0o600)
        try:
            fcntl.flock(handle, fcntl.LOCK_EX)
            result = case.run(program, *args, cwd=cwd)
        finally:
            os.close(handle)
        if refused:
            case.expect(result, 1, says=[BUSY.format(refused)], never_says=["Pass1", "Converting:"])
        else:
            case.expect(result, 0, changes={"OUT/FAMILY.GED": ANY_FILE, "OUT/FAMILY.GED~": EARLIER_GED,
                                            "WORK/@F1@.TXT": ANY_FILE})
        case.finish()


def two_runs(group):
    # A real run holds its folders: a second run that writes there is refused while the first
    # goes on, and the first ends as if it had been alone.
    big = big_gedcom(BIG_INDIVIDUALS // 2)
    reference = group.case("reference conversion of the large file, alone")
    reference.write("FAMILY.GED", big)
    alone = reference.run("kinmake", "FAMILY")
    reference.expect(alone, 0, may_appear=RECORD_TEXT_FILE, changes={"FAMILY.KIN": ANY_FILE})
    reference.finish()

    case = group.case("a second run in the folder of a running kinmake is refused")
    case.write("FAMILY.GED", big)
    case.write("OTHER.GED", gedcom(1, noted={1}))
    case.write("OTHER.KIN", FAMILY_NOTE_KIN)
    os.makedirs(case.path("WORK"))
    before = case.listing()
    first = case.start("kinmake", "FAMILY")
    try:
        def converting(console):
            return b"Pass1, extracting NOTES" in console and os.path.exists(case.path("PER00000.TXT"))

        if not first.hold_when(converting):
            case.problems.append("the first run ended before it could be held: make the input larger")
        else:
            busy = BUSY.format("C:\\")
            for program, args, cwd in (("kinmake", ["OTHER"], ""), ("kinexpt", ["OTHER"], ""),
                                       ("kinmake", ["C:\\OTHER.GED", "C:\\WORK\\OTHER.KIN"], "WORK")):
                second = case.run(program, *args, cwd=cwd)
                case.expect(second, 1, says=[busy], never_says=["Pass1", "Converting:"])
            code = first.resume()
            result = Result(code, first.out, first.errors(), before, case.listing())
            same_as_alone = {name: reference.read(name) for name in alone.after
                             if name not in alone.before}
            case.expect(result, 0, says=["  Persons: %d" % (BIG_INDIVIDUALS // 2)],
                        changes=same_as_alone)
    finally:
        first.kill()
    case.finish()


def lock(group):
    held_folders(group)
    two_runs(group)


# ---------------------------------------------------------------------------------------
# special_input

NOT_REGULAR = "The input is not a regular file: "

# (program, input name, what stands there: "fifo" or the target of a link).
SPECIAL_INPUTS = [
    ("kinmake", "FAMILY.GED", "fifo"),
    ("kinmake", "FAMILY.GED", "/dev/zero"),
    ("kinmake", "family.ged", "PIPE"),
    ("kinexpt", "FAMILY.KIN", "fifo"),
    ("kinexpt", "FAMILY.KIN", "/dev/zero"),
    ("kinexpt", "family.kin", "PIPE"),
]


def special_inputs(group):
    for program, name, what in SPECIAL_INPUTS:
        shown = {"fifo": "a FIFO", "PIPE": "a link to a FIFO"}.get(what, f"a link to {what}")
        case = group.case(f"{program} refuses {shown} as its input {name}")
        # The output the run would replace stays as it was.
        if program == "kinmake":
            case.write("FAMILY.KIN", EARLIER_KIN)
        else:
            case.write("FAMILY.GED", EARLIER_GED)
        if what == "fifo":
            os.mkfifo(case.path(name))
        else:
            if what == "PIPE":
                os.mkfifo(case.path(what))
            os.symlink(what, case.path(name))
        case.expect(case.run(program, "FAMILY"), 1, says=[NOT_REGULAR + "C:\\" + name.upper()],
                    never_says=["Pass1", "Converting:"])
        case.finish()


# A FIFO at a name a run creates is refused and stays, never opened (it would block the run
# for ever) nor removed. (program, FIFO's name, exit code, console line, what changes.)
FIFOS_AT_CREATED_NAMES = [
    ("kinmake", "PER00000.TXT", 5, "Runtime error 5", {}),
    ("kinmake", "FAMILY.KIN", 5, "Runtime error 5", {}),
    ("kinexpt", "@F1@.TXT", 0, "Could not write: @F1@.TXT", {"FAMILY.GED": ANY_FILE}),
    ("kinexpt", "LORENOTE.TMP", 5, "Runtime error 5", {}),
    ("kinexpt", "FAMILY.GED", 5, "Runtime error 5", {}),
]


def fifos_at_created_names(group):
    for program, fifo, code, message, changes in FIFOS_AT_CREATED_NAMES:
        case = group.case(f"{program} refuses a FIFO at {fifo} without opening it")
        if program == "kinmake":
            case.write("FAMILY.GED", NOTED_FAMILY)
            earlier = ("FAMILY.KIN", EARLIER_KIN)
        else:
            case.write("FAMILY.KIN", SPILLED_FAMILY_KIN if fifo == "LORENOTE.TMP" else FAMILY_NOTE_KIN)
            earlier = ("FAMILY.GED", EARLIER_GED)
        if earlier[0] != fifo:
            case.write(*earlier)
        os.mkfifo(case.path(fifo))
        result = case.run(program, "FAMILY")
        if code == 0:
            changes = dict(changes, **{earlier[0] + "~": result.before[earlier[0]]})
        case.expect(result, code, says=[message], never_says=["Pass2", "Read:"] if code else [],
                    changes=changes)
        case.finish()


# A socket cannot even be opened for reading: it is refused as every input that is not a
# regular file. A folder is no file to the existence test: "Could not find:", exit status 2,
# and the line of standard error tells that the name is a folder.
SOCKET_AND_FOLDER_INPUTS = [
    ("kinmake", "FAMILY.GED", "socket", 1, NOT_REGULAR + "C:\\FAMILY.GED", b"not a regular file"),
    ("kinexpt", "FAMILY.KIN", "socket", 1, NOT_REGULAR + "C:\\FAMILY.KIN", b"not a regular file"),
    ("kinmake", "FAMILY.GED", "folder", 2, "Could not find: C:\\FAMILY.GED",
     b"file not found: the name is a folder"),
    ("kinexpt", "FAMILY.KIN", "folder", 2, "Could not find: C:\\FAMILY.KIN",
     b"file not found: the name is a folder"),
]


def socket_and_folder_inputs(group):
    for program, name, what, code, message, cause in SOCKET_AND_FOLDER_INPUTS:
        case = group.case(f"{program} refuses a {what} as its input {name}")
        if program == "kinmake":
            case.write("FAMILY.KIN", EARLIER_KIN)
        else:
            case.write("FAMILY.GED", EARLIER_GED)
        if what == "socket":
            listener = socket.socket(socket.AF_UNIX)
            listener.bind(case.path(name))
        else:
            os.mkdir(case.path(name))
        result = case.run(program, "FAMILY")
        case.expect(result, code, says=[message], never_says=["Pass1", "Converting:"])
        if not result.err.endswith(b"): " + cause + b"\n"):
            case.problems.append(f"standard error does not end in {cause!r}: {result.err!r}")
        if what == "socket":
            listener.close()
        case.finish()


def special_input(group):
    special_inputs(group)
    fifos_at_created_names(group)
    socket_and_folder_inputs(group)


# ---------------------------------------------------------------------------------------
# backup


def backup(group):
    first, second = gedcom(2, noted={1}), gedcom(3, noted={3})
    case = group.case("kinmake keeps the earlier KIN file as FAMILY.KIN~, then FAMILY.KIN.~1~")
    case.write("FAMILY.GED", first)
    result = case.run("kinmake", "FAMILY")
    case.expect(result, 0, says=["TextFiles: 1"],
                changes={"FAMILY.KIN": ANY_FILE, "PER00000.TXT": b"1 NOTE note of 1\r\n"})
    kin_of_first = case.read("FAMILY.KIN") if result.code == 0 else None

    case.write("FAMILY.GED", second)
    result = case.run("kinmake", "FAMILY")
    # The record text file of the first run is not this run's: it stays as it was.
    case.expect(result, 0, says=["TextFiles: 1"],
                changes={"FAMILY.KIN": ANY_FILE, "FAMILY.KIN~": result.before.get("FAMILY.KIN"),
                         "PER00002.TXT": b"1 NOTE note of 3\r\n"})

    case.write("FAMILY.GED", first)
    result = case.run("kinmake", "FAMILY")
    # The same input gives the same KIN file again; the first backup stays, the second run's
    # KIN file is the first numbered one.
    case.expect(result, 0, says=["TextFiles: 1"],
                changes={"FAMILY.KIN": kin_of_first, "FAMILY.KIN.~1~": result.before.get("FAMILY.KIN"),
                         "PER00000.TXT": b"1 NOTE note of 1\r\n"})
    case.finish()

    case = group.case("kinexpt keeps the earlier family.ged as family.ged~, with its permissions")
    case.write("FAMILY.KIN", FAMILY_NOTE_KIN)
    case.write("family.ged", EARLIER_GED, mode=0o600)
    result = case.run("kinexpt", "family")

    def new_gedcom_kept_private(path):
        mode = stat.S_IMODE(os.stat(path).st_mode)
        if mode != 0o600:
            return f"permissions {mode:o}, expected 600"
        with open(path, "rb") as f:
            data = f.read()
        return None if data.startswith(b"0 HEAD") and b"1 NAME Ann  /Lee/" in data else "not the new GEDCOM"

    # The lower-case file is the one named: no FAMILY.GED appears beside it.
    case.expect(result, 0, says=["Converting: C:\\FAMILY.KIN to: C:\\FAMILY.GED"],
                changes={"family.ged": new_gedcom_kept_private, "family.ged~": result.before["family.ged"],
                         "@F1@.TXT": b"1 NOTE NOTE - a family note\r\n"})
    case.finish()


# ---------------------------------------------------------------------------------------
# signals

# Every signal whose default action ends the program, but SIGKILL and those of group
# interrupt. The signals of a fault are sent here, as kill sends them.
ENDING_SIGNALS = [signal.SIGQUIT, signal.SIGPIPE, signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM,
                  signal.SIGVTALRM, signal.SIGPROF, signal.SIGIO, signal.SIGXCPU, signal.SIGPWR,
                  signal.SIGSTKFLT, signal.SIGSYS, signal.SIGTRAP, signal.SIGABRT, signal.SIGSEGV,
                  signal.SIGBUS, signal.SIGILL, signal.SIGFPE, signal.SIGRTMIN, signal.SIGRTMAX]
# A process number no process can have: above the largest the kernel gives.
ENDED_PROCESS = 999999999


def quiet_faults():
    """No core dumps, and a sanitizer leaves the signals of a fault to the program, so a run
    ends by the signal as it does in a build without one."""
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    options = os.environ.get("ASAN_OPTIONS", "")
    os.environ["ASAN_OPTIONS"] = ":".join(
        filter(None, [options, "handle_segv=0", "handle_sigbus=0", "handle_sigfpe=0",
                      "handle_sigill=0", "handle_abort=0"]))


def killed_run(case, program, phase, last=True):
    """Starts the program on a large input, holds it in the phase and kills it with SIGKILL;
    the number of its process, or None when it could not be held (a problem of the case only
    on the `last` attempt)."""
    shown, hidden, sign = PHASES[phase]
    target = "FAMILY.KIN" if program == "kinmake" else "FAMILY.GED"
    run = case.start(program, "FAMILY")

    def ready(console):
        # The console first: the listing of a folder of record text files takes a while.
        if shown.encode() not in console or hidden.encode() in console:
            return False
        if sign and not os.path.exists(case.path(sign)):
            return False
        return len(temporary_outputs(case, "", target, run.process.pid)) == 1

    try:
        if not run.hold_when(ready):
            if last:
                case.problems.append(f"the run ended before it could be held in {phase}")
            return None
        code = run.signal_and_wait(signal.SIGKILL)
        if code != -signal.SIGKILL:
            case.problems.append(f"the killed run ended with {code}")
        return run.process.pid
    finally:
        run.kill()


def killed_then_run_again(group, program, phase, big_input):
    # SIGKILL leaves the temporary output and the lock file; the next run in the folder
    # removes the temporary output of the process that no longer exists and takes the lock
    # file over.
    for attempt in range(1, HOLD_TRIES + 1):
        case = group.case(f"{program} killed by SIGKILL in {phase}: the next run removes what "
                          "it left")
        if program == "kinmake":
            case.write("FAMILY.GED", big_input)
            case.write("FAMILY.KIN", EARLIER_KIN)
            target, created = "FAMILY.KIN", RECORD_TEXT_FILE
        else:
            case.write("FAMILY.KIN", big_input)
            case.write("FAMILY.GED", EARLIER_GED)
            target, created = "FAMILY.GED", re.compile(r"@F\d+@\.TXT|LORENOTE\.TMP")
        pid = killed_run(case, program, phase, last=attempt == HOLD_TRIES)
        if pid is not None or attempt == HOLD_TRIES:
            break
    if pid is not None:
        left = temporary_outputs(case, "", target, pid)
        if len(left) != 1:
            case.problems.append(f"SIGKILL left {left}, expected one temporary output")
        result = case.run(program, "FAMILY")
        changes = {target: ANY_FILE, target + "~": result.before[target], LOCK_FILE: GONE}
        changes.update({name: GONE for name in left})
        case.expect(result, 0, changes=changes, may_appear=created)
    case.finish()


def temporary_outputs_of_others(group):
    # Only the temporary outputs of the run's own target whose process has ended go: one of a
    # live process (another run, or a process that got the number of a run that ended) stays,
    # and so does one of another name.
    case = group.case("a run removes only its target's temporary outputs whose process ended")
    case.write("FAMILY.GED", gedcom(2, noted={1}))
    case.write("FAMILY.KIN", EARLIER_KIN)
    sleeper = subprocess.Popen(["sleep", "60"])
    try:
        alive = f".FAMILY.KIN.{sleeper.pid}-0.tmp"
        ended, ended_again = f".FAMILY.KIN.{ENDED_PROCESS}-0.tmp", f".FAMILY.KIN.{ENDED_PROCESS}-12.tmp"
        other_name = f".OTHER.KIN.{ENDED_PROCESS}-0.tmp"
        not_ours = f".FAMILY.KIN.{ENDED_PROCESS}-0.tmp.keep"
        # Record text files written aside by a run that was killed before it put them in place.
        text_alive = f".PER00000.TXT.{sleeper.pid}-0.tmp"
        text_ended = [f".PER00000.TXT.{ENDED_PROCESS}-0.tmp", f".PER00007.TXT.{ENDED_PROCESS}-0.tmp"]
        for name in (alive, ended, ended_again, other_name, not_ours, text_alive, *text_ended):
            case.write(name, b"left by a run\n")
        os.mkdir(case.path(f".FAMILY.KIN.{ENDED_PROCESS}-1.tmp"))  # no run makes a folder
        result = case.run("kinmake", "FAMILY")
        case.expect(result, 0, changes={
            "FAMILY.KIN": ANY_FILE, "FAMILY.KIN~": EARLIER_KIN, "PER00000.TXT": ANY_FILE,
            ended: GONE, ended_again: GONE, **{name: GONE for name in text_ended},
            alive: result.before[alive], other_name: result.before[other_name],
            text_alive: result.before[text_alive]})
    finally:
        sleeper.kill()
        sleeper.wait()
    case.finish()


def closed_console(group, ignored):
    # The reader of the console goes away while the run goes on (`kinmake family | head -1`):
    # the run ends as SIGPIPE ends it, whether the signal is ignored (then the write fails
    # with EPIPE) or not, and the earlier KIN file stays.
    how = "SIGPIPE ignored, EPIPE" if ignored else "SIGPIPE"
    case = group.case(f"kinmake family | head -1 ends the run as an interruption ({how})")
    case.write("FAMILY.GED", big_gedcom(BIG_INDIVIDUALS))
    case.write("FAMILY.KIN", EARLIER_KIN)
    before = case.listing()

    def child_signals():
        default_signals()
        signal.signal(signal.SIGPIPE, signal.SIG_IGN if ignored else signal.SIG_DFL)

    with open(case.group.keyboard, "rb") as keyboard:
        run = subprocess.Popen([case.program("kinmake"), "FAMILY"], cwd=case.drive,
                               env=case.environment(), stdin=keyboard, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, preexec_fn=child_signals)
    head = subprocess.run(["head", "-1"], stdin=run.stdout, stdout=subprocess.PIPE)
    run.stdout.close()
    try:
        code = run.wait(timeout=TIME_BOUND)
        err = run.stderr.read()
    except subprocess.TimeoutExpired:
        run.kill()
        code, err = None, b""
    result = Result(code, head.stdout, err, before, case.listing())
    case.expect(result, -signal.SIGPIPE, may_appear=RECORD_TEXT_FILE)
    case.finish()


def signals(group):
    quiet_faults()
    inputs = {"kinmake": big_gedcom(BIG_INDIVIDUALS), "kinexpt": big_kin(BIG_INDIVIDUALS)}
    for number in ENDING_SIGNALS:
        for phase, program in (("its first pass", "kinmake"), ("its second pass", "kinmake"),
                               ("the individuals", "kinexpt"), ("the families", "kinexpt")):
            interrupted_run(group, program, phase, number, inputs[program])
    killed_then_run_again(group, "kinmake", "its second pass", inputs["kinmake"])
    killed_then_run_again(group, "kinexpt", "the families", inputs["kinexpt"])
    temporary_outputs_of_others(group)
    closed_console(group, ignored=False)
    closed_console(group, ignored=True)


# ---------------------------------------------------------------------------------------
# other_user

OTHER_USER = 65534  # nobody


def other_user_attack(folder, lock_file, ready, stop):
    """In a child process as OTHER_USER: takes what it can of the folder's lock (a lock on
    the folder itself, the lock file opened any way it can be) and holds it until told to
    stop. Reports what it got through `ready`."""
    got = []
    os.setgroups([])
    os.setgid(OTHER_USER)
    os.setuid(OTHER_USER)
    held = []
    handle = os.open(folder, os.O_RDONLY)
    try:
        fcntl.flock(handle, fcntl.LOCK_EX | fcntl.LOCK_NB)
        got.append("locked the folder")
        held.append(handle)
    except OSError:
        os.close(handle)
    for flags in (os.O_RDWR, os.O_RDONLY, os.O_WRONLY, os.O_RDWR | os.O_CREAT):
        try:
            handle = os.open(lock_file, flags | os.O_NOFOLLOW, 0o666)
        except OSError:
            continue
        got.append(f"opened the lock file ({flags:o})")
        held.append(handle)
        for take in (lambda: fcntl.flock(handle, fcntl.LOCK_SH | fcntl.LOCK_NB),
                     lambda: fcntl.lockf(handle, fcntl.LOCK_SH | fcntl.LOCK_NB)):
            try:
                take()
                got.append("locked the lock file")
            except OSError:
                pass
    os.write(ready, (", ".join(got) or "nothing").encode() + b"\n")
    os.read(stop, 1)
    os._exit(0)


def run_under_attack(case):
    """Runs kinmake FAMILY as the owner while another user holds what it can; the result."""
    for path in (case.group.base, case.root, case.drive):
        os.chmod(path, 0o755)
    ready_read, ready_write = os.pipe()
    stop_read, stop_write = os.pipe()
    child = os.fork()
    if child == 0:
        try:
            os.close(ready_read)
            os.close(stop_write)
            other_user_attack(case.drive, case.path(LOCK_FILE), ready_write, stop_read)
        finally:
            os._exit(1)
    os.close(ready_write)
    os.close(stop_read)
    try:
        with os.fdopen(ready_read, "rb") as reports:
            got = reports.readline().decode().strip()
        print(f"     another user got: {got}")
        return case.run("kinmake", "FAMILY")
    finally:
        os.close(stop_write)
        os.waitpid(child, 0)


def other_user(group):
    if os.geteuid() != 0:
        print("skip other_user: acting as another user needs root")
        return
    case = group.case("another user locking the folder does not hold kinmake off")
    case.write("FAMILY.GED", gedcom(2, noted={1}))
    case.write("FAMILY.KIN", EARLIER_KIN)
    result = run_under_attack(case)
    case.expect(result, 0, never_says=["Another run"], changes={
        "FAMILY.KIN": ANY_FILE, "FAMILY.KIN~": EARLIER_KIN, "PER00000.TXT": ANY_FILE})
    case.finish()

    case = group.case("another user cannot take the lock file that a killed kinmake left")
    case.write("FAMILY.GED", big_gedcom(BIG_INDIVIDUALS // 4))
    case.write("FAMILY.KIN", EARLIER_KIN)
    pid = killed_run(case, "kinmake", "its first pass")
    if pid is not None:
        if not os.path.exists(case.path(LOCK_FILE)):
            case.problems.append("the killed run left no lock file to attack")
        left = {name: GONE for name in temporary_outputs(case, "", "FAMILY.KIN", pid)}
        result = run_under_attack(case)
        case.expect(result, 0, never_says=["Another run"], may_appear=RECORD_TEXT_FILE,
                    changes=dict(left, **{"FAMILY.KIN": ANY_FILE, "FAMILY.KIN~": EARLIER_KIN,
                                          LOCK_FILE: GONE}))
# note_file_swap

# One record whose notes outgrow memory, among records whose notes do not: LORENOTE.TMP is
# created for it, written while its lines are read, and read back at its end, into the
# GEDCOM file (an individual) or into its marriage note file (a family).
SWAP_LINES = 4000  # about 1 MB of notes: the file stands long enough for the swap to land


def swap_kin(kind):
    parts = [b"0 HEAD \r\n"]
    for n in range(3):
        parts.append(b"0 INDI %05d\r\n1 FIRS Given%d\r\n1 NOTE a short note of %d\r\n" % (n, n, n))
        parts.append(b"0 FAM  %05d\r\n1 HUSB %05d\r\n1 NOTE a short family note\r\n" % (n, n))
        if n == 1:
            parts.append(b"0 %s 00009\r\n" % kind)
            parts.extend(b"1 NOTE line %04d %s\r\n" % (k, b"n" * 230) for k in range(SWAP_LINES))
    parts.append(b"0 TRLR \r\n")
    return b"".join(parts)


NOTE_FILE_SECRET = b"1 AKA  SECRET_ALIAS\r\n"
SWAP_BOUND = 60  # seconds: a run reads a megabyte; one that spins never ends
SWAP_TRIES = 8   # runs until one meets the swapped name

# The helper process: waits until LORENOTE.TMP is the run's own file with lines in it, and
# renames what it is told over it at once, made beside the drive first, while the run goes on.
NOTE_FILE_SWAPPER = r"""
import os, stat, sys
kind, staged, target, secret, ready = sys.argv[1:6]
secret_inode = os.stat(secret).st_ino
if kind == "link":
    os.symlink(secret, staged)
elif kind == "hard link":
    os.link(secret, staged)
elif kind == "link to /dev/zero":
    os.symlink("/dev/zero", staged)
else:
    os.mkfifo(staged)
open(ready, "w").close()
while True:
    try:
        status = os.lstat(target)
    except OSError:
        continue
    if stat.S_ISREG(status.st_mode) and status.st_size > 0 and status.st_ino != secret_inode:
        os.rename(staged, target)
        break
"""


def swap_reference(group, kin, label):
    """What a run with nobody at LORENOTE.TMP leaves: the GEDCOM file and the marriage note
    files, by name."""
    case = group.case(f"kinexpt converts {label} notes that outgrow memory, nobody swapping")
    case.write("FAMILY.KIN", kin)
    result = case.run("kinexpt", "FAMILY")
    made = {name: ANY_FILE for name in result.after
            if MARRIAGE_NOTE_FILE.fullmatch(name) and name != "LORENOTE.TMP"}
    case.expect(result, 0, changes=dict(made, **{"FAMILY.GED": ANY_FILE}))
    files = {name: case.read(name) for name in list(made) + ["FAMILY.GED"]
             if name in result.after}
    case.finish()
    return files


def swapped_run(case, kind):
    """One run while the helper swaps; its result, with LORENOTE.TMP and what the helper left
    taken away."""
    # Beside the case folder, so the check of the folder does not see them.
    staged, ready = f"{case.root}.staged", f"{case.root}.ready"
    for name in os.listdir(case.drive):
        if name != "FAMILY.KIN":
            os.unlink(case.path(name))
    for leftover in (staged, ready):
        if os.path.lexists(leftover):
            os.unlink(leftover)
    swapper = subprocess.Popen([sys.executable, "-c", NOTE_FILE_SWAPPER, kind, staged,
                                case.path("LORENOTE.TMP"), os.path.join(case.root, "secret"),
                                ready])
    deadline = time.monotonic() + SWAP_BOUND
    while not os.path.exists(ready) and time.monotonic() < deadline:
        time.sleep(POLL_SECONDS)
    os.unlink(ready)
    before = case.listing()
    run = case.start("kinexpt", "FAMILY")
    try:
        # A copy of /dev/zero would fill the disk: the file-size limit ends it short.
        resource.prlimit(run.process.pid, resource.RLIMIT_FSIZE, (256 << 20, 256 << 20))
    except (OSError, ValueError):
        pass
    try:
        code = run.process.wait(timeout=SWAP_BOUND)
    except subprocess.TimeoutExpired:
        case.problems.append(f"the run did not end within {SWAP_BOUND} s: it spins")
        run.kill()
        code = None
    finally:
        swapper.kill()
        swapper.wait()
    run.console()
    for leftover in (staged, case.path("LORENOTE.TMP")):
        if os.path.lexists(leftover):
            os.unlink(leftover)
    return Result(code, run.out, run.errors(), before, case.listing())


def swapped_note_files(group):
    for record, label in ((b"INDI", "an individual's"), (b"FAM ", "a family's")):
        kin = swap_kin(record)
        reference = swap_reference(group, kin, label)
        for kind in ("link", "hard link", "link to /dev/zero", "FIFO"):
            shown = f"{kind} to a private file outside" if kind in ("link", "hard link") else kind
            case = group.case(f"kinexpt reads back only its own LORENOTE.TMP of {label} notes "
                              f"while a {shown} is renamed over it")
            case.write("FAMILY.KIN", kin)
            with open(os.path.join(case.root, "secret"), "wb") as f:
                f.write(NOTE_FILE_SECRET * 400)
            os.chmod(os.path.join(case.root, "secret"), 0o600)
            for attempt in range(SWAP_TRIES):
                result = swapped_run(case, kind)
                # The run meets the swapped name when it reads its notes back: it ends in
                # access denied, and no GEDCOM file is left. Every file it leaves holds what a
                # run with nobody swapping writes: no byte of the file outside, no note lost.
                for name, now in result.after.items():
                    inside = not name.startswith("..")
                    if inside and now[0] == "file" and NOTE_FILE_SECRET.strip() in case.read(name):
                        case.problems.append(f"{name} holds lines of the file outside")
                made = {name: reference.get(name, "(not made by a run with nobody swapping)")
                        for name in result.after if MARRIAGE_NOTE_FILE.fullmatch(name)}
                if result.code != 0:
                    case.expect(result, 5, says=["Runtime error 5"], never_says=["Read:"],
                                changes=dict(made, **{"FAMILY.GED": GONE}))
                    break
                # The swap came after the notes were read back, or not at all: the run is
                # whole.
                case.expect(result, 0, changes=dict(made, **{"FAMILY.GED": reference["FAMILY.GED"]}))
                if case.problems:
                    break
            else:
                case.problems.append(f"no swap of {SWAP_TRIES} landed before the notes were "
                                     "read back: make them longer")
            case.finish()


def note_file_swap(group):
    swapped_note_files(group)


# ---------------------------------------------------------------------------------------
# changed_input

INPUT_CHANGED = "The input changed while it was converted: C:\\FAMILY.GED"
# (switches, the pass the run is held in, the change made to the input while it is held).
CHANGED_INPUTS = [
    ((), "its first pass", "truncated"),
    ((), "its first pass", "appended to"),
    ((), "its first pass", "replaced"),
    ((), "its second pass", "truncated"),
    ((), "its second pass", "appended to"),
    ((), "its second pass", "replaced"),
    (("/G",), "its first pass", "truncated"),
    (("/G",), "its second pass", "truncated"),
    (("/G",), "its second pass", "appended to"),
    (("/G",), "its second pass", "replaced"),
]


def change_input(case, change, data):
    path = case.path("FAMILY.GED")
    if change == "truncated":
        os.truncate(path, len(data) // 2)
    elif change == "appended to":
        with open(path, "ab") as f:
            f.write(b"0 @I99999@ INDI\n1 NAME Late /Comer/\n")
    else:
        os.rename(case.path("OTHER.GED"), path)


def changed_input(group):
    # Another program changes the GEDCOM file while kinmake converts it: the run is refused
    # when the pass ends, the earlier KIN file stays, and nothing of the run is left.
    data = big_gedcom(BIG_INDIVIDUALS)
    for switches, phase, change in CHANGED_INPUTS:
        shown, hidden, sign = PHASES[phase]
        case = group.case(f"kinmake {' '.join(switches + ('FAMILY',))}: the input {change} "
                          f"in {phase}")
        case.write("FAMILY.GED", data)
        case.write("FAMILY.KIN", EARLIER_KIN)
        changes = {"FAMILY.GED": ANY_FILE}
        if change == "replaced":
            case.write("OTHER.GED", gedcom(3))
            changes["OTHER.GED"] = GONE
        before = case.listing()
        run = case.start("kinmake", *switches, "FAMILY")
        seen, not_yet = shown.encode(), hidden.encode()

        def ready(console):
            if seen not in console or not_yet in console:
                return False
            if sign and not os.path.exists(case.path(sign)):
                return False
            size = temporary_output_size(case, "FAMILY.KIN", run.process.pid)
            return size >= 0 if phase == "its first pass" else size > 0

        try:
            if not run.hold_when(ready):
                case.problems.append(f"the run ended before it could be held in {phase}")
            else:
                change_input(case, change, data)
                code = run.resume()
                result = Result(code, run.out, run.errors(), before, case.listing())
                case.expect(result, 1, says=[INPUT_CHANGED], never_says=["     Read:"],
                            changes=changes)
                if not result.err.endswith(b"the file changed while it was converted\n"):
                    case.problems.append(f"standard error: {result.err!r}")
        finally:
            run.kill()
        case.finish()


# ---------------------------------------------------------------------------------------
# error_line

# (program, name on the command line or None, keyboard, the name as the line must give it).
# No file of the name exists: the run ends with exit status 2 and the one line.
ERROR_LINES = [
    ("kinmake", "a\nb", b"", b"A\\nB.GED"),
    ("kinexpt", "a\nb\tc", b"", b"A\\nB\\tC.KIN"),
    ("kinmake", None, b"x\0y\r\n\n", b"X\\x00Y.GED"),
    ("kinexpt", None, b"x\x1by\n\n", b"X\\x1bY.KIN"),
]


def error_line(group):
    keyboard = group.keyboard
    try:
        for program, name, keys, shown in ERROR_LINES:
            how = f"the name {name!r}" if name is not None else f"the typed name {keys!r}"
            case = group.case(f"{program} writes {how} in one line of standard error")
            group.keyboard = os.path.join(group.base, f"keys{group.count}")
            with open(group.keyboard, "wb") as f:
                f.write(keys)
            result = case.run(program, *([name] if name is not None else []))
            case.expect(result, 2)
            wanted = b"%s: C:\\%s (%s/%s): file not found\n" % (
                program.encode(), shown, os.path.realpath(case.drive).encode(), shown)
            if result.err != wanted:
                case.problems.append(f"standard error is {result.err!r}, expected {wanted!r}")
            case.finish()
    finally:
        group.keyboard = keyboard


def numbered_backups(group):
    # The README's own flow, again and again: the user's original GEDCOM file stays in
    # family.ged~ through every run, and each run's replaced file gets the next number.
    case = group.case("kinexpt keeps the original family.ged through three runs")
    case.write("FAMILY.KIN", FAMILY_NOTE_KIN)
    case.write("family.ged", EARLIER_GED)
    original = None
    for run in range(1, 4):
        result = case.run("kinexpt", "family")
        backup = "family.ged~" if run == 1 else f"family.ged.~{run - 1}~"
        if run == 1:
            original = result.before["family.ged"]
        case.expect(result, 0, changes={"family.ged": ANY_FILE, backup: result.before["family.ged"],
                                        "family.ged~": original, "@F1@.TXT": ANY_FILE})
        if case.problems:
            break
    case.finish()

    # One above the highest number, whatever stands at the names: a gap is not filled, a
    # folder or a link at a backup name stays as it is.
    case = group.case("kinmake numbers its backup one above the highest, replacing nothing")
    case.write("FAMILY.GED", gedcom(1))
    case.write("FAMILY.KIN", EARLIER_KIN)
    os.mkdir(case.path("FAMILY.KIN~"))
    case.write("FAMILY.KIN.~2~", b"the user's own")
    os.symlink("../victim", case.path("FAMILY.KIN.~9~"))
    result = case.run("kinmake", "FAMILY")
    case.expect(result, 0, changes={"FAMILY.KIN": ANY_FILE,
                                    "FAMILY.KIN.~10~": result.before["FAMILY.KIN"]})
    case.finish()


# ---------------------------------------------------------------------------------------
# read_back

# The secret lines of a private file outside the drive, in the form of carried fields, so a
# run that read them would put them into the KIN file as the record's alias and note.
TEXT_FILE_SECRET = b"1 NOTE AKA  - SECRET_ALIAS\r\n1 NOTE NOTE - SECRET_NOTE\r\n"
SPIN_BOUND = 30  # seconds: a run that reads /dev/zero as a line never ends
# A helper process that puts its own entry at a name again and again, each time by renaming
# it over the name from a spare name beside the drive, until the stop file appears; the
# first swap is told by `<stop>.first`.
TEXT_FILE_SWAPPER = r"""
import os, sys, time
kind, source, target, spare, stop = sys.argv[1:]
while not os.path.exists(stop):
    if os.path.lexists(spare):
        os.unlink(spare)
    if kind == "fifo":
        os.mkfifo(spare)
    elif kind == "hard":
        os.link(source, spare)
    else:
        os.symlink(source, spare)
    os.rename(spare, target)
    if not os.path.exists(stop + ".first"):
        open(stop + ".first", "w").close()
    time.sleep(0.001)
"""
# (what is swapped in, the helper's kind, its source: None for the private file).
SWAPPED_IN = [
    ("a link to /dev/zero", "link", "/dev/zero"),
    ("a link to a private file outside the drive", "link", None),
    ("a hard link to a private file outside the drive", "hard", None),
    ("a FIFO", "fifo", None),
]


def carried_last(individuals):
    """A GEDCOM file whose passes last long, and whose last individual's text file holds a
    carried alias, so the second pass reads it back at its very end."""
    return (big_gedcom(individuals)[:-len(b"0 TRLR\n")]
            + b"0 @I%d@ INDI\n1 NAME Last /Born/\n1 NOTE AKA  - Real Alias\n1 NOTE a note\n"
              b"0 TRLR\n" % (individuals + 1))


def atime_tells_reads(folder):
    """Whether the file system in the folder moves a file's access time when it is read, as
    relatime does for a file read since its last change."""
    probe = os.path.join(folder, "probe")
    with open(probe, "wb") as f:
        f.write(b"probe")
    status = os.stat(probe)
    os.utime(probe, ns=(status.st_mtime_ns - 10**12, status.st_mtime_ns))
    with open(probe, "rb") as f:
        f.read()
    moved = os.stat(probe).st_atime_ns != status.st_mtime_ns - 10**12
    os.unlink(probe)
    return moved


def swapped_read_backs(group, data):
    # The second pass reads back the last individual's text file while a helper process keeps
    # renaming its own entry over it. The run never reads what it did not write: it is refused
    # with the runtime error, ends within the bound, and the private file is never read.
    target = "PER%05d.TXT" % BIG_INDIVIDUALS
    for label, kind, source in SWAPPED_IN:
        case = group.case(f"kinmake refuses to read back {label} renamed over its text file")
        case.write("FAMILY.GED", data)
        case.write("FAMILY.KIN", EARLIER_KIN)
        secret = os.path.join(case.root, "secret")
        with open(secret, "wb") as f:
            f.write(TEXT_FILE_SECRET)
        os.chmod(secret, 0o600)
        stop = os.path.join(case.root, "stop")
        before = case.listing()
        status = os.stat(secret)
        os.utime(secret, ns=(status.st_mtime_ns - 10**12, status.st_mtime_ns))
        unread = os.stat(secret).st_atime_ns
        run = case.start("kinmake", "FAMILY")
        swapper = None
        try:
            if not run.hold_when(lambda console: b"Pass2, Converting:" in console):
                case.problems.append("the run ended before its second pass could be held")
                case.finish()
                continue
            swapper = subprocess.Popen([sys.executable, "-c", TEXT_FILE_SWAPPER, kind, source or secret,
                                        case.path(target), os.path.join(case.root, "spare"),
                                        stop])
            deadline = time.monotonic() + TIME_BOUND
            while not os.path.exists(stop + ".first") and time.monotonic() < deadline:
                time.sleep(POLL_SECONDS)
            os.kill(run.process.pid, signal.SIGCONT)
            try:
                code = run.process.wait(timeout=SPIN_BOUND)
            except subprocess.TimeoutExpired:
                code = None
                case.problems.append(f"the run did not end within {SPIN_BOUND} s")
                run.kill()
            run.console()
        finally:
            open(stop, "w").close()
            if swapper is not None:
                swapper.wait()
            run.kill()
        if os.stat(secret).st_atime_ns != unread and atime_tells_reads(case.root):
            case.problems.append("the private file outside the drive was read")
        if os.path.exists(case.path("FAMILY.KIN")) and b"SECRET" in case.read("FAMILY.KIN"):
            case.problems.append("the KIN file holds the lines of the private file")
        # What the helper left at the name is its own; the rest is checked as it was.
        if os.path.lexists(case.path(target)):
            os.unlink(case.path(target))
        for name in ("stop", "stop.first", "spare"):
            if os.path.lexists(os.path.join(case.root, name)):
                os.unlink(os.path.join(case.root, name))
        result = Result(code, run.out, run.errors(), before, case.listing())
        case.expect(result, 5, says=["Runtime error 5"], never_says=["     Read:", "SECRET"])
        case.finish()


def read_back(group):
    swapped_read_backs(group, carried_last(BIG_INDIVIDUALS))


# ---------------------------------------------------------------------------------------
# kept_text_files

def earlier_text(name):
    return b"1 NOTE AKA  - left by an earlier run in %s\r\n" % name.encode()


def write_earlier_text_files(case, names):
    for name in names:
        case.write(name, earlier_text(name))


def noted_big_gedcom(individuals):
    """A file whose passes last long: each individual's text file, an even one's with a
    carried alias only (the second pass deletes it), an odd one's with a plain note."""
    parts = [b"0 HEAD\n1 CHAR ANSI\n"]
    for i in range(1, individuals + 1):
        note = b"AKA  - Alias%d" % i if i % 2 else b"a plain note of %d" % i
        parts.append(
            b"0 @I%d@ INDI\n1 NAME Given%d Middle /Family%d/\n1 SEX M\n"
            b"1 BIRT\n2 DATE 12 MAR %d\n2 PLAC Springfield, Sangamon, Illinois\n"
            b"1 DEAT\n2 DATE ABT %d\n2 PLAC Salem, Marion, Oregon, USA\n1 NOTE %s\n"
            % (i, i, i % 97, 1800 + i % 150, 1860 + i % 150, note))
    for f in range(1, 4):
        parts.append(b"0 @F%d@ FAM\n1 NOTE a note of family %d\n" % (f, f))
    parts.append(b"0 TRLR\n")
    return b"".join(parts)


# The names of an earlier run's text files that the next run writes again: of a record whose
# file the second pass deletes, of one whose file stays, in another spelling, of a family,
# and one the run does not write.
EARLIER_NAMES = ["PER00000.TXT", "PER00001.TXT", "per00003.txt", "MAR00000.TXT", "PER99999.TXT"]


def refused_keep_text_files(group):
    # A refusal in the first pass comes after the run wrote text files of the same names.
    cases = [
        ("65,537 individuals", gedcom(LIMIT + 1, families=1, noted={1, 2, 4}, noted_families={1}),
         TOO_MANY_INDIVIDUALS),
        ("65,537 families", gedcom(4, families=LIMIT + 1, noted={1, 2, 4}, noted_families={1}),
         TOO_MANY_FAMILIES),
    ]
    for label, data, message in cases:
        case = group.case(f"kinmake refusing {label} keeps the earlier text files of its names")
        case.write("FAMILY.GED", data)
        case.write("FAMILY.KIN", EARLIER_KIN)
        write_earlier_text_files(case, EARLIER_NAMES)
        case.expect(case.run("kinmake", "FAMILY"), 1, says=[message], never_says=["Pass2"])
        case.finish()


# (phase, signal, console line of the phase, text not yet there when the run is held).
TEXT_FILE_INTERRUPTS = [
    ("its first pass", signal.SIGINT, "Pass1, extracting NOTES", "Pass2, Converting:"),
    ("its first pass", signal.SIGHUP, "Pass1, extracting NOTES", "Pass2, Converting:"),
    ("its second pass", signal.SIGTERM, "Pass2, Converting: C:\\FAMILY.GED", "     Read:"),
    ("its second pass", signal.SIGINT, "Pass2, Converting: C:\\FAMILY.GED", "     Read:"),
]


def interrupted_keep_text_files(group, data):
    # Held well inside the pass: in the first, after it wrote a text file of a name that was
    # free; in the second, once the KIN file is being written, past the records whose text
    # files it settles first.
    for phase, number, shown, hidden in TEXT_FILE_INTERRUPTS:
        case = group.case(f"kinmake stopped by {signal.Signals(number).name} in {phase} keeps "
                          "the earlier text files and leaves none of its own")
        case.write("FAMILY.GED", data)
        case.write("FAMILY.KIN", EARLIER_KIN)
        write_earlier_text_files(case, EARLIER_NAMES)
        # An earlier file that holds the very text of the new one is kept as the record's,
        # and as the second pass deletes it (it holds only a carried alias) it must stay.
        case.write("PER00000.TXT", b"1 NOTE AKA  - Alias1\r\n")
        before = case.listing()
        run = case.start("kinmake", "FAMILY")

        def ready(console):
            if shown.encode() not in console or hidden.encode() in console:
                return False
            if phase == "its first pass":
                return os.path.exists(case.path("PER00010.TXT"))
            return temporary_output_size(case, "FAMILY.KIN", run.process.pid) > 0

        try:
            if not run.hold_when(ready):
                case.problems.append(f"the run ended before it could be held in {phase}")
            else:
                code = run.signal_and_wait(number)
                result = Result(code, run.out, run.errors(), before, case.listing())
                case.expect(result, -number, says=[shown], never_says=[hidden])
        finally:
            run.kill()
        case.finish()


def failed_keep_text_files(group):
    # A runtime error in the first pass, at a text file that cannot be created.
    case = group.case("kinmake ended by a runtime error keeps the earlier text files and "
                      "leaves none of its own")
    case.write("FAMILY.GED", gedcom(8, families=1, noted={1, 2, 3, 4, 5, 8}, noted_families={1}))
    case.write("FAMILY.KIN", EARLIER_KIN)
    write_earlier_text_files(case, EARLIER_NAMES)
    os.mkdir(case.path("PER00007.TXT"))
    case.expect(case.run("kinmake", "FAMILY"), 5, says=["Runtime error 5"], never_says=["Pass2"])
    case.finish()


def finished_replace_text_files(group):
    # A run that ends in order replaces the earlier files of its names, in the spelling found,
    # deletes those whose new file held only a carried field, and leaves no temporary file; an
    # earlier file that holds the very text of the new one stays the same file.
    case = group.case("kinmake ending in order replaces the earlier text files of its names")
    extra = (b"0 @I5@ INDI\n1 NOTE AKA  - Only An Alias\n"
             b"0 @I6@ INDI\n1 NOTE AKA  - The Same Alias\n")
    case.write("FAMILY.GED", gedcom(4, families=1, noted={1, 2, 4}, noted_families={1},
                                    extra=extra))
    write_earlier_text_files(case, EARLIER_NAMES + ["PER00004.TXT"])
    case.write("MAR00000.TXT", b"1 NOTE note of family 1\r\n")
    case.write("PER00005.TXT", b"1 NOTE AKA  - The Same Alias\r\n")
    result = case.run("kinmake", "FAMILY")

    def names_its_files(path):
        with open(path, "rb") as f:
            data = f.read()
        wanted = [b"1 FILE C:\\PER00000.TXT", b"1 FILE C:\\PER00001.TXT",
                  b"1 FILE C:\\PER00003.TXT", b"1 FILE MAR00000.TXT", b"1 AKA  Only An Alias",
                  b"1 AKA  The Same Alias"]
        missing = [w for w in wanted if w not in data]
        return f"lacks {missing}" if missing else None

    case.expect(result, 0, says=["TextFiles: 4"], changes={
        "FAMILY.KIN": names_its_files,
        "PER00000.TXT": b"1 NOTE note of 1\r\n",
        "PER00001.TXT": b"1 NOTE note of 2\r\n",
        "per00003.txt": b"1 NOTE note of 4\r\n",
        "PER00004.TXT": GONE,
        "PER00005.TXT": GONE,
    })
    case.finish()


def kept_text_files(group):
    refused_keep_text_files(group)
    interrupted_keep_text_files(group, noted_big_gedcom(BIG_INDIVIDUALS))
    failed_keep_text_files(group)
    finished_replace_text_files(group)


GROUPS = {
    "interrupt": interrupt,
    "links": links,
    "limit": limit,
    "lock": lock,
    "special_input": special_input,
    "backup": backup,
    "signals": signals,
    "other_user": other_user,
    "note_file_swap": note_file_swap,
    "error_line": error_line,
    "numbered_backups": numbered_backups,
    "changed_input": changed_input,
    "read_back": read_back,
    "kept_text_files": kept_text_files,
}


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in GROUPS:
        print(__doc__)
        return 2
    group = Group(os.path.abspath(sys.argv[1]), sys.argv[2])
    try:
        GROUPS[group.name](group)
    finally:
        if group.failed:
            print(f"kept the folders of the checks: {group.base}")
        else:
            shutil.rmtree(group.base, ignore_errors=True)
    print(f"{group.count - group.failed} passed, {group.failed} failed")
    return 1 if group.failed else 0


if __name__ == "__main__":
    sys.exit(main())

#include "kinmake/record_text_files.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "common/program_env.h"
#include "common/text_utils.h"
#include "kinformat/carried_fields.h"
#include "kinformat/kept_lines.h"
#include "kinformat/kin_lines.h"
#include "kinformat/record_text_file.h"
#include "kinmake/import_state.h"
#include "kinmake/kin_writer.h"
#include "platform/diagnostics.h"
#include "platform/drive_table.h"
#include "platform/files.h"
#include "platform/folder_locks.h"
#include "platform/host_names.h"
#include "platform/interrupts.h"
#include "platform/runtime_error.h"

namespace kin::make {

namespace {

// The record text files of one kind, named once: the name of number 0 as a record takes it,
// and, from the first file that is written, read or looked for, its expansion and the host
// name of its folder. A record's own names are these with its number over the five digits.
struct TextFileNames {
  bool formed = false;
  Text directory;  // the individuals' folder the name was formed for
  Text name;       // C:\DIR\PER00000.TXT or MAR00000.TXT
  // A name cut at 255 characters may have lost its digits: each record forms its own then.
  bool digitsKept = false;
  // The drive table reading the expansion and the folder were found for; 0 before.
  std::uint32_t hostReading = 0;
  Text fullName;
  // The expansion ends with the folder's, a backslash and the file name whole, and the
  // folder's host name is resolved: a record's host name is the folder's and the file name.
  bool inFolder = false;
  HostName folder;
  // The handle of the folder's lock while this run holds it (-1 without one): the files are
  // created, read and deleted through it. Looked up again when the locks were let go.
  int folderHandle = -1;
  std::uint32_t unlockings = 0;
};

TextFileNames IndividualNames;
TextFileNames FamilyNames;

// The host name of the record's file, and of the file written aside for it. In the first pass
// they name the open file until it is closed: nothing else looks for a file meanwhile.
HostName RecordHost;
HostName AsideHost;

// Of the files the first pass created (CreatedFilesOf), those written aside: an earlier file
// holds the name and keeps it until the run ends in order, when the new file takes its place;
// and those kept as the earlier file, which already held the very text written aside for it,
// so that nothing replaces it. When the second pass deletes such a file, its marks stay: the
// earlier file goes as the run ends in order. Kept out of the state record and cleared mark
// by mark, so that a run that writes nothing aside touches none of their memory.
RecordMarks IndividualFilesAside;
RecordMarks FamilyFilesAside;
RecordMarks IndividualFilesKept;
RecordMarks FamilyFilesKept;
// The listing's marks of the files written aside that it shows as plain files.
RecordMarks ListedIndividualAside;
RecordMarks ListedFamilyAside;

RecordMarks& AsideFilesOf(RecordKind kind) {
  return kind == RecordKind::Family ? FamilyFilesAside : IndividualFilesAside;
}

// The records whose text file the first pass created twice (two record lines of one number,
// in a file the passes cannot both number cleanly): the file the second pass finds is the
// last one written. Its identity is kept here, for a few such files, in place of the notes
// in order; one that finds no room here is not read back.
RecordMarks IndividualFilesRewritten;
RecordMarks FamilyFilesRewritten;
struct RewrittenIdentity {
  RecordKind kind = RecordKind::None;
  std::uint16_t number = 0;
  std::uint64_t inode = 0;
};
constexpr std::size_t MostRewrittenFiles = 16;
RewrittenIdentity RewrittenIdentities[MostRewrittenFiles];
std::size_t RewrittenCount = 0;

RewrittenIdentity* RewrittenIdentityOf(RecordKind kind, std::uint16_t number) {
  for (std::size_t i = 0; i < RewrittenCount; ++i) {
    if (RewrittenIdentities[i].kind == kind && RewrittenIdentities[i].number == number) {
      return &RewrittenIdentities[i];
    }
  }
  return nullptr;
}

RecordMarks& RewrittenFilesOf(RecordKind kind) {
  return kind == RecordKind::Family ? FamilyFilesRewritten : IndividualFilesRewritten;
}

RecordMarks& KeptFilesOf(RecordKind kind) {
  return kind == RecordKind::Family ? FamilyFilesKept : IndividualFilesKept;
}

RecordMarks& ListedAsideOf(RecordKind kind) {
  return kind == RecordKind::Family ? ListedFamilyAside : ListedIndividualAside;
}

// Clears the marks one by one: only calls that a signal handler may make.
void ClearMarks(RecordMarks& marks) {
  for (std::size_t number = marks.NextMarked(0); number < RecordMarks::Numbers;
       number = marks.NextMarked(number + 1)) {
    marks.reset(number);
  }
}

// The inodes of the files that the second pass reads back, in the order the first pass wrote
// them: only for files that hold a carried field, so what is noted grows with those alone.
// Each is noted as its difference from the one before, which for files made one after the
// other in a folder is small and takes one 16-bit unit; any other is marked and noted whole
// in four more.
constexpr std::uint16_t WholeInodeMark = 0x8000;
constexpr std::size_t UnitsPerWholeInode = 5;
std::uint16_t ReadBackInodes[UnitsPerWholeInode * 2 * RecordLimit];
// The record of each file noted, in the same order: its number, and its kind (set for a
// family).
std::uint16_t ReadBackNumbers[std::size_t{2} * RecordLimit];
std::bitset<std::size_t{2} * RecordLimit> ReadBackFamilies;

// The record's name was made from the name of number 0 of its kind, the digits put over
// those of 0: it is that name but for the digits, which need not be compared again.
bool NamedFromNumberZero = false;

// PERnnnnn.TXT and MARnnnnn.TXT: the digits stand nine characters before the end.
constexpr std::size_t FileNameLength = IndividualTextPrefix.size() + 5 + TextFileExtension.size();
constexpr std::size_t DigitsFromEnd = 5 + TextFileExtension.size();
static_assert(FamilyTextPrefix.size() == IndividualTextPrefix.size());

void PutDigits(Text& name, std::uint16_t number) {
  PutFiveDigits(name.chars + name.Size() - DigitsFromEnd, number);
}

TextFileNames& NamesOf(RecordKind kind) {
  return kind == RecordKind::Family ? FamilyNames : IndividualNames;
}

// The name of number 0 of a kind, formed again only when the individuals' folder changes.
TextFileNames& FormedNames(RecordKind kind) {
  TextFileNames& names = NamesOf(kind);
  if (kind == RecordKind::Family) {
    if (!names.formed) {
      names.name = FamilyTextFileName(0);
      names.digitsKept = true;
      names.formed = true;
    }
    return names;
  }
  if (!names.formed || names.directory.View() != Import.textDirectory.View()) {
    names.directory = Import.textDirectory;
    names.name = IndividualTextFileName(Import.textDirectory.View(), 0);
    names.digitsKept = names.name.Size() < Text::Capacity;
    names.hostReading = 0;
    names.formed = true;
  }
  return names;
}

// The handle of the folder's lock, looked up when the folder is found and again whenever the
// locks were let go since.
void LookUpFolderHandle(TextFileNames& names) {
  names.unlockings = FolderUnlockings();
  names.folderHandle = names.inFolder ? LockedFolderHandle(names.folder) : -1;
}

// The expansion and the folder's host name, found once for each reading of the drive table.
// False when the record's names are to be found the general way: a name is not expanded
// before the first file asks for it, so a run with no current drive fails where it did.
bool FolderFound(TextFileNames& names) {
  if (!names.digitsKept || !HasCurrentDrive()) {
    return false;
  }
  const std::uint32_t reading = DriveTableReadings();
  if (names.hostReading != reading) {
    names.hostReading = reading;
    names.fullName = ExpandPath(names.name.View());
    const std::string_view full = names.fullName.View();
    const std::string_view file = names.name.View().substr(names.name.Size() - FileNameLength);
    names.inFolder = full.size() < Text::Capacity && full.size() >= FileNameLength + 3 &&
                     full.substr(full.size() - FileNameLength) == file &&
                     full[full.size() - FileNameLength - 1] == '\\';
    if (names.inFolder) {
      // C:\ keeps its backslash; C:\DIR has none at its end.
      std::size_t folderLength = full.size() - FileNameLength - 1;
      folderLength += folderLength == 2 ? 1 : 0;
      names.inFolder = ResolveHostName(full.substr(0, folderLength), names.folder);
    }
    LookUpFolderHandle(names);
  } else if (names.unlockings != FolderUnlockings()) {
    LookUpFolderHandle(names);
  }
  return names.inFolder;
}

// The names of the record's text file when they are found through its folder: the record's
// name is the name of number 0 but for the digits. Null when they are to be found from the
// DOS name.
const TextFileNames* NamesInFolder() {
  if (Import.textFileKind == RecordKind::None) {
    return nullptr;
  }
  TextFileNames& names = NamesOf(Import.textFileKind);
  const std::string_view name = Import.textFileName.View();
  const std::string_view formed = names.name.View();
  const bool butTheDigits =
      NamedFromNumberZero ||
      (names.formed && name.size() == formed.size() &&
       name.substr(0, name.size() - DigitsFromEnd) ==
           formed.substr(0, name.size() - DigitsFromEnd) &&
       name.substr(name.size() - TextFileExtension.size()) == TextFileExtension);
  if (!butTheDigits || !FolderFound(names)) {
    return nullptr;
  }
  return &names;
}

// The host name of the record's text file in RecordHost, through its folder; false when it
// is to be found from the DOS name.
bool FoundInFolder() {
  const TextFileNames* names = NamesInFolder();
  if (names == nullptr) {
    return false;
  }
  const std::string_view name = Import.textFileName.View();
  if (!ResolveNameInFolder(names->folder, name.substr(name.size() - FileNameLength), RecordHost)) {
    return false;
  }
  AnchorInFolder(RecordHost, names->folder, names->folderHandle);
  return true;
}

// The record's text file expanded: the input and output are refused under its name.
Text FullTextFileName() {
  const TextFileNames* names = NamesInFolder();
  if (names == nullptr) {
    return ExpandPath(Import.textFileName.View());
  }
  Text full = names->fullName;
  const std::string_view name = Import.textFileName.View();
  std::memcpy(full.chars + full.Size() - DigitsFromEnd, name.data() + name.size() - DigitsFromEnd,
              5);
  return full;
}

// The host name of the record's text file in RecordHost, through its folder or else from its
// DOS name; false, and the file noted, when it has none.
bool RecordHostFound() {
  if (FoundInFolder() ||
      ResolveHostName(ExpandDosName(Import.textFileName.View()).View(), RecordHost)) {
    return true;
  }
  NoteFailedFile(Import.textFileName.View());
  return false;
}

// The host name of the file written aside for the record, in AsideHost, once RecordHost is
// found.
bool AsideHostFound() {
  if (AsideNameOf(RecordHost, Import.textFileName.View(), AsideHost)) {
    return true;
  }
  NoteFailedFile(Import.textFileName.View());
  return false;
}

// The file the record's text goes to: at its name when that is free, else aside.
int CreateRecordTextFile(bool& aside) {
  if (!RecordHostFound()) {
    return PathNotFound;
  }
  // A second record line of a number this run wrote a file for already: that file is the
  // run's own, at its name or aside, and is written over where it stands.
  const RecordKind kind = Import.textFileKind;
  const std::uint16_t number = Import.textFileNumber;
  if (CreatedFilesOf(kind).test(number) && !KeptFilesOf(kind).test(number)) {
    aside = AsideFilesOf(kind).test(number);
    if (aside && !AsideHostFound()) {
      return PathNotFound;
    }
    return CreateTextOutputAt(Files.textFile, Import.textFileName.View(),
                              aside ? AsideHost : RecordHost);
  }
  return CreateTextOutputKeepingAt(Files.textFile, Import.textFileName.View(), RecordHost, aside);
}

// A listed name PERnnnnn.TXT (or MAR) of a number a KIN file can hold, in any spelling, or the
// name a file of this run is written aside under.
struct ListedName {
  std::string_view spelling;       // the run's spelling of number 0
  std::string_view asideSpelling;  // the name number 0 is written aside under
  ListedTextFiles* listed;
  RecordMarks* listedAside;
  int folderHandle;
};

// The number in the five digits at `digits`; false when they are not all digits or the number
// is beyond those a KIN file holds.
bool ListedNumber(std::string_view digits, std::uint32_t& number) {
  number = 0;
  for (const char digit : digits) {
    if (digit < '0' || digit > '9') {
      return false;
    }
    number = number * 10 + static_cast<std::uint32_t>(digit - '0');
  }
  return number < RecordLimit;
}

// A name written aside is spelled as this run spells it, or it is none of this run's.
void NoteListedAside(const ListedName& of, std::string_view name, ListedKind kind) {
  constexpr std::size_t DigitsAt = 1 + FileNameLength - DigitsFromEnd;
  std::uint32_t number = 0;
  if (name.substr(0, DigitsAt) != of.asideSpelling.substr(0, DigitsAt) ||
      name.substr(DigitsAt + 5) != of.asideSpelling.substr(DigitsAt + 5) ||
      !ListedNumber(name.substr(DigitsAt, 5), number)) {
    return;
  }
  if (kind == ListedKind::File) {
    of.listedAside->set(number);
  } else {
    of.listed->lookAtEach.set(number);
  }
}

// A text file that a killed run wrote aside and never put in place: removed, as no run
// finishes it. True when the entry was such a file.
bool RemovedLeftAside(const ListedName& of, std::string_view name, ListedKind kind) {
  constexpr std::size_t DigitsAt = FileNameLength - DigitsFromEnd;
  std::string_view target;
  std::uint32_t number = 0;
  if (kind != ListedKind::File || name.size() <= FileNameLength || name.front() != '.' ||
      !LeftByEndedRun(name, target) || target.size() != FileNameLength ||
      !EqualIgnoringCase(target.substr(0, DigitsAt), of.spelling.substr(0, DigitsAt)) ||
      !EqualIgnoringCase(target.substr(DigitsAt + 5), of.spelling.substr(DigitsAt + 5)) ||
      !ListedNumber(target.substr(DigitsAt, 5), number)) {
    return false;
  }
  char entry[256];
  if (name.size() < sizeof entry) {
    std::memcpy(entry, name.data(), name.size());
    entry[name.size()] = '\0';
    Host->unlinkat(of.folderHandle, entry, 0);
  }
  return true;
}

void NoteListedEntry(void* context, std::string_view name, ListedKind kind) {
  const ListedName& of = *static_cast<const ListedName*>(context);
  constexpr std::size_t DigitsAt = FileNameLength - DigitsFromEnd;
  if (RemovedLeftAside(of, name, kind)) {
    return;
  }
  if (name.size() == of.asideSpelling.size() && name.size() > FileNameLength) {
    NoteListedAside(of, name, kind);
    return;
  }
  if (name.size() != FileNameLength) {
    return;
  }
  const std::string_view prefix = name.substr(0, DigitsAt);
  const std::string_view extension = name.substr(DigitsAt + 5);
  const std::string_view runPrefix = of.spelling.substr(0, DigitsAt);
  const std::string_view runExtension = of.spelling.substr(DigitsAt + 5);
  if (!EqualIgnoringCase(prefix, runPrefix) || !EqualIgnoringCase(extension, runExtension)) {
    return;
  }
  std::uint32_t number = 0;
  if (!ListedNumber(name.substr(DigitsAt, 5), number)) {
    return;
  }
  const bool asSpelled = prefix == runPrefix && extension == runExtension;
  if (asSpelled && kind == ListedKind::File) {
    of.listed->files.set(number);
  } else if (!asSpelled || kind == ListedKind::Other) {
    of.listed->lookAtEach.set(number);
  }
  // A folder in the run's spelling: no file there, as a look of its own would say.
}

ListedTextFiles& ListedFilesOf(RecordKind kind) {
  return kind == RecordKind::Family ? Import.listedFamilyFiles : Import.listedIndividualFiles;
}

// Whether the listing of the record's folder answers for its text file at RecordHost (or for
// the file written aside for it), and its answer in `exists`.
bool ListingAnswers(bool aside, bool& exists) {
  const TextFileNames& names = NamesOf(Import.textFileKind);
  if (!RecordHost.Anchored() || RecordHost.anchor != names.folderHandle) {
    return false;
  }
  ListedTextFiles& listed = ListedFilesOf(Import.textFileKind);
  const std::string_view spelling = names.name.View().substr(names.name.Size() - FileNameLength);
  if (!listed.taken) {
    listed.taken = true;
    char asideOfZero[64];
    const std::size_t asideLength = AsideFileName(spelling, asideOfZero, sizeof asideOfZero);
    ListedName of{spelling,
                  {asideOfZero, asideLength},
                  &listed,
                  &ListedAsideOf(Import.textFileKind),
                  names.folderHandle};
    listed.whole = ListFolderAt(names.folderHandle, NoteListedEntry, &of);
  }
  if (!listed.whole || listed.lookAtEach.test(Import.textFileNumber)) {
    return false;
  }
  if (aside) {
    exists = ListedAsideOf(Import.textFileKind).test(Import.textFileNumber);
    return true;
  }
  // The name as resolved: the run's spelling but for the digits, or another found there.
  const std::string_view name = RecordHost.AnchoredName();
  constexpr std::size_t DigitsAt = FileNameLength - DigitsFromEnd;
  if (name.size() != FileNameLength || name.substr(0, DigitsAt) != spelling.substr(0, DigitsAt) ||
      name.substr(DigitsAt + 5) != spelling.substr(DigitsAt + 5)) {
    return false;
  }
  exists = listed.files.test(Import.textFileNumber);
  return true;
}

bool WrittenAside() {
  return AsideFilesOf(Import.textFileKind).test(Import.textFileNumber);
}

// The record's own text file, where this run wrote it, is still there.
bool RecordTextFileExists() {
  const bool aside = WrittenAside();
  bool exists = false;
  if (FoundInFolder() && ListingAnswers(aside, exists)) {
    return exists;
  }
  if (!RecordHostFound() || (aside && !AsideHostFound())) {
    return false;
  }
  return QueryEntryAt(aside ? AsideHost : RecordHost) == EntryKind::File;
}

// The identity the first pass noted for the next file that the second pass reads back.
// The identity the first pass noted of the record's file; false when it noted none for this
// record (the passes took a record line apart differently): such a file is not read back.
// Takes the next noted inode into `lastTaken`.
void TakeNote(ReadBackNotes& notes) {
  ++notes.takenFiles;
  const std::uint16_t unit = ReadBackInodes[notes.taken++];
  if (unit == WholeInodeMark) {
    notes.lastTaken = 0;
    for (int part = 0; part < 4; ++part) {
      notes.lastTaken |= std::uint64_t{ReadBackInodes[notes.taken++]} << (16 * part);
    }
  } else {
    notes.lastTaken += static_cast<std::uint64_t>(static_cast<std::int16_t>(unit));
  }
}

bool NextReadBackIdentity(FileIdentity& identity) {
  ReadBackNotes& notes = Import.readBack;
  const bool family = Import.textFileKind == RecordKind::Family;
  identity.device = family ? notes.familyDevice : notes.individualDevice;
  if (RewrittenFilesOf(Import.textFileKind).test(Import.textFileNumber)) {
    const RewrittenIdentity* rewritten =
        RewrittenIdentityOf(Import.textFileKind, Import.textFileNumber);
    identity.inode = rewritten != nullptr ? rewritten->inode : 0;
    return rewritten != nullptr;
  }
  const auto noteKind = [](std::uint32_t at) {
    return ReadBackFamilies.test(at) ? RecordKind::Family : RecordKind::Individual;
  };
  // The notes of files that were written again are passed over: none of them is read back.
  while (notes.takenFiles < notes.notedFiles && notes.taken < notes.noted &&
         RewrittenFilesOf(noteKind(notes.takenFiles)).test(ReadBackNumbers[notes.takenFiles])) {
    TakeNote(notes);
  }
  const bool next = notes.takenFiles < notes.notedFiles && notes.taken < notes.noted &&
                    ReadBackNumbers[notes.takenFiles] == Import.textFileNumber &&
                    noteKind(notes.takenFiles) == Import.textFileKind;
  if (!next) {
    identity.inode = notes.lastTakenInode;
    return notes.anyTaken && notes.lastTakenKind == Import.textFileKind &&
           notes.lastTakenNumber == Import.textFileNumber;
  }
  TakeNote(notes);
  identity.inode = notes.lastTaken;
  notes.anyTaken = true;
  notes.lastTakenKind = Import.textFileKind;
  notes.lastTakenNumber = Import.textFileNumber;
  notes.lastTakenInode = identity.inode;
  return true;
}

// Opens the file this run wrote for the record, and only that file.
int OpenRecordTextFile(const FileIdentity& identity) {
  if (!RecordHostFound() || (WrittenAside() && !AsideHostFound())) {
    return PathNotFound;
  }
  return OpenOwnTextInputAt(Files.textReadBack, Import.textFileName.View(),
                            WrittenAside() ? AsideHost : RecordHost, identity);
}

int DeleteRecordTextFile() {
  if (!RecordHostFound() || (WrittenAside() && !AsideHostFound())) {
    return PathNotFound;
  }
  return DeleteFileAt(Import.textFileName.View(), WrittenAside() ? AsideHost : RecordHost);
}

// Takes the line into the field of the first prefix that it begins with and whose field is
// still empty; false when there is none.
bool TakeCarriedField(std::string_view line) {
  if (!MayCarryField(line)) {
    return false;
  }
  for (const CarriedPrefix& prefix : CarriedPrefixes) {
    Text& field = Carried(prefix.field);
    std::string_view rest;
    if (field.Empty() && MatchCarriedPrefix(line, prefix.prefix, rest)) {
      field.Assign(rest);
      return true;
    }
  }
  return false;
}

enum class ReadBack : std::uint8_t {
  Gone,         // the file is no longer there (removed by hand between the passes)
  CarriedOnly,  // every line of it was a carried field
  Notes,        // it holds notes besides
};

// The first lines of the record's text file, read back into the carried fields.
ReadBack ReadTextFileBack(const FileIdentity& identity) {
  const int opened = OpenRecordTextFile(identity);
  if (opened == FileNotFound) {
    return ReadBack::Gone;
  }
  CheckIo(opened);
  int lines = 0;
  int taken = 0;
  bool keptLines = false;
  Text line;
  while (lines < CarriedLinesReadBack && ReadTextLine(Files.textReadBack, line)) {
    // Kept GEDCOM lines are no notes: the first lines counted are the notes.
    if (line.View().starts_with(KeptLineStart)) {
      keptLines = true;
      continue;
    }
    ++lines;
    taken += TakeCarriedField(line.View()) ? 1 : 0;
  }
  const bool carriedOnly = !keptLines && taken == lines && AtEndOfText(Files.textReadBack);
  CheckIo(CloseTextInput(Files.textReadBack));
  return carriedOnly ? ReadBack::CarriedOnly : ReadBack::Notes;
}

// The fields that are written when their record ends, in their order.
struct PendingField {
  std::string_view lineStart;
  CarriedField field;
};
constexpr PendingField PendingFields[] = {
    {AliasLine, CarriedField::Aka},
    {NoteLine, CarriedField::Note},
    {FileLine, CarriedField::File},
    {FootnoteLine, CarriedField::Foot},
};

// The record names its own text file, which holds its notes; when the notes came with a
// file name of their own, the new file takes the place of all the fields.
void KeepTextFile() {
  Text& file = Carried(CarriedField::File);
  if (!file.Empty()) {
    ClearCarriedFields();
  }
  file = Import.textFileName;
}

// A carried event note with no event line in its record would be lost with the file: the
// file then stays as if it held notes; otherwise it is deleted.
void SettleCarriedOnlyFile() {
  Import.textFileCarriedOnly = false;
  bool noteUnwritten = false;
  for (CarriedField field : {CarriedField::Birt, CarriedField::Chr, CarriedField::Deat,
                             CarriedField::Buri, CarriedField::Marr, CarriedField::Div}) {
    const bool written = (Import.eventNotesWritten >> static_cast<unsigned>(field)) & 1u;
    noteUnwritten = noteUnwritten || (!Carried(field).Empty() && !written);
  }
  if (noteUnwritten) {
    KeepTextFile();
    return;
  }
  // A file written aside goes now, an earlier file kept as the record's stays; the earlier file
  // of the name goes when the run ends in order.
  if (!KeptFilesOf(Import.textFileKind).test(Import.textFileNumber)) {
    CheckIo(DeleteRecordTextFile());
  }
  CreatedFilesOf(Import.textFileKind).reset(Import.textFileNumber);
  --Import.textFiles;
}

// Only the first pass writes text files, and only for a record.
bool WritingTextFile() {
  // Note lines before the first individual or family belong to no record text file.
  return Import.firstPass && !Import.textFileName.Empty();
}

// The record's text file is created at its first line.
void OpenTextFileForWriting() {
  if (Import.textOpen) {
    return;
  }
  // A record text file never replaces the GEDCOM file being read or the KIN file being
  // written, even when they bear its name or are its file under another name (the
  // platform refuses those): the run ends as for a file it may not write.
  const Text fullName = FullTextFileName();
  if (fullName.View() == Import.inputName.View() || fullName.View() == Import.outputName.View()) {
    NoteFailedFile(fullName.View());
    RuntimeError(AccessDenied);
  }
  // Created and marked in one step, so that a signal that ends the run removes the file.
  bool aside = false;
  BeginUninterrupted();
  const int created = CreateRecordTextFile(aside);
  if (created == 0) {
    if (CreatedFilesOf(Import.textFileKind).test(Import.textFileNumber)) {
      RewrittenFilesOf(Import.textFileKind).set(Import.textFileNumber);
    }
    CreatedFilesOf(Import.textFileKind).set(Import.textFileNumber);
    if (aside) {
      AsideFilesOf(Import.textFileKind).set(Import.textFileNumber);
    }
  }
  EndUninterrupted();
  CheckIo(created);
  Import.textOpen = true;
  Import.textLinesWritten = 0;
  Import.readBack.writtenKind = Import.textFileKind;
  Import.readBack.writtenNumber = Import.textFileNumber;
  ++Import.textFiles;
}

// The first pass notes the identity of a file that the second pass will read back.
void NoteReadBack(const FileIdentity& identity) {
  ReadBackNotes& notes = Import.readBack;
  (notes.writtenKind == RecordKind::Family ? notes.familyDevice : notes.individualDevice) =
      identity.device;
  if (RewrittenFilesOf(notes.writtenKind).test(notes.writtenNumber)) {
    RewrittenIdentity* rewritten = RewrittenIdentityOf(notes.writtenKind, notes.writtenNumber);
    if (rewritten == nullptr && RewrittenCount < MostRewrittenFiles) {
      rewritten = &RewrittenIdentities[RewrittenCount++];
    }
    if (rewritten != nullptr) {
      *rewritten = {notes.writtenKind, notes.writtenNumber, identity.inode};
    }
    return;
  }
  if (notes.noted + UnitsPerWholeInode > std::size(ReadBackInodes) ||
      notes.notedFiles == std::size(ReadBackNumbers)) {
    return;  // more than a run creates: none noted fails its read back
  }
  ReadBackNumbers[notes.notedFiles] = notes.writtenNumber;
  ReadBackFamilies.set(notes.notedFiles, notes.writtenKind == RecordKind::Family);
  ++notes.notedFiles;
  const auto step = static_cast<std::int64_t>(identity.inode - notes.lastNoted);
  if (step > INT16_MIN && step <= INT16_MAX) {
    ReadBackInodes[notes.noted++] = static_cast<std::uint16_t>(step);
  } else {
    ReadBackInodes[notes.noted++] = WholeInodeMark;
    for (int part = 0; part < 4; ++part) {
      ReadBackInodes[notes.noted++] = static_cast<std::uint16_t>(identity.inode >> (16 * part));
    }
  }
  notes.lastNoted = identity.inode;
}

// A line written to the record's text file.
void CountTextLine(std::string_view line) {
  // The second pass looks for carried fields in the first note lines only, as they read
  // back, kept GEDCOM lines passed over: a file none of whose first note lines carries a
  // field need not be read back.
  if (line.starts_with(KeptLineStart)) {
    return;
  }
  if (Import.textLinesWritten < CarriedLinesReadBack && CarriesField(line)) {
    CarryingFilesOf(Import.textFileKind).set(Import.textFileNumber);
  }
  ++Import.textLinesWritten;
}

}  // namespace

void UseRecordTextFile(RecordKind kind, std::uint16_t number) {
  const TextFileNames& names = FormedNames(kind);
  // A name with its digits ends with them and the extension: it is the formed name whole.
  NamedFromNumberZero = names.digitsKept && names.name.View().ends_with(TextFileExtension);
  if (names.digitsKept) {
    Import.textFileName.Assign(names.name.View());
    PutDigits(Import.textFileName, number);
  } else {
    Import.textFileName = IndividualTextFileName(Import.textDirectory.View(), number);
  }
  Import.textFileKind = kind;
  Import.textFileNumber = number;
}

void WriteTextLine() {
  WriteRecordTextPieces(
      {std::string_view(&Import.level, 1), " ", Import.tag.View(), " ", Import.value.View()});
}

void WriteRecordTextLine(std::string_view line) {
  if (!WritingTextFile()) {
    return;
  }
  OpenTextFileForWriting();
  WriteTextLine(Files.textFile, line);
  CountTextLine(line);
}

void WriteRecordTextPieces(std::initializer_list<std::string_view> pieces) {
  if (!WritingTextFile()) {
    return;
  }
  OpenTextFileForWriting();
  // Built where it is written, with the room WriteTextLine makes for a line of its length.
  std::size_t length = 0;
  for (std::string_view piece : pieces) {
    length += piece.size();
  }
  std::size_t room = std::min<std::size_t>(length, Text::Capacity);
  char* const start = StartTextLine(Files.textFile, room);
  char* end = start;
  for (std::string_view piece : pieces) {
    const std::size_t count = std::min(room, piece.size());
    end = PutLinePiece(end, piece.substr(0, count));
    room -= count;
  }
  CountTextLine(std::string_view(start, static_cast<std::size_t>(end - start)));
  EndTextLine(Files.textFile, end);
}

void WriteRecordNoteLine(std::string_view marker, std::string_view text) {
  WriteRecordTextPieces({GedcomNoteLine, marker, text});
}

void LoadCarriedFields() {
  if (Import.firstPass) {
    CloseTextFile();
    return;
  }
  ClearCarriedFields();
  // Only a file that this run's first pass wrote, and that is still there, is named, and
  // only one whose first lines may hold carried fields is read back.
  if (!CreatedFilesOf(Import.textFileKind).test(Import.textFileNumber)) {
    return;
  }
  FileIdentity identity;
  if (!CarryingFilesOf(Import.textFileKind).test(Import.textFileNumber) ||
      !NextReadBackIdentity(identity)) {
    if (RecordTextFileExists()) {
      KeepTextFile();
    }
    return;
  }
  switch (ReadTextFileBack(identity)) {
    case ReadBack::Gone:
      return;
    case ReadBack::CarriedOnly:
      // The file goes when the record ends, once its fields have found their lines.
      Import.textFileCarriedOnly = true;
      return;
    case ReadBack::Notes:
      KeepTextFile();
      return;
  }
}

void ClearCarriedFields() {
  Import.textFileCarriedOnly = false;
  Import.eventNotesWritten = 0;
  for (Text& field : Import.carriedFields) {
    field.Clear();
  }
}

void WritePendingFields() {
  if (Import.textFileCarriedOnly) {
    SettleCarriedOnlyFile();
  }
  // Most records end with none of them: their lengths, all zero, are told at once.
  static_assert(std::size(PendingFields) == 4);
  if ((Carried(PendingFields[0].field).length | Carried(PendingFields[1].field).length |
       Carried(PendingFields[2].field).length | Carried(PendingFields[3].field).length) == 0) {
    return;
  }
  for (const PendingField& pending : PendingFields) {
    Text& value = Carried(pending.field);
    if (!value.Empty()) {
      WriteFieldLine(pending.lineStart, value.View());
      value.Clear();
    }
  }
}

void CloseTextFile() {
  if (Import.textOpen) {
    const ReadBackNotes& notes = Import.readBack;
    const bool readBack =
        Import.firstPass && CarryingFilesOf(notes.writtenKind).test(notes.writtenNumber);
    // An earlier file that held the very text written aside for it stays, and is the record's:
    // nothing of it is written, freed or renamed (a second run from the same input replaces
    // nothing).
    bool kept = false;
    FileIdentity identity;
    CheckIo(CloseKeepingOutput(Files.textFile, kept, readBack ? &identity : nullptr));
    if (kept) {
      KeptFilesOf(notes.writtenKind).set(notes.writtenNumber);
      AsideFilesOf(notes.writtenKind).reset(notes.writtenNumber);
    }
    if (readBack) {
      NoteReadBack(identity);
    }
  }
  Import.textOpen = false;
}

void ForgetTextFilesAside() {
  for (RecordKind kind : {RecordKind::Individual, RecordKind::Family}) {
    ClearMarks(AsideFilesOf(kind));
    ClearMarks(KeptFilesOf(kind));
    ClearMarks(ListedAsideOf(kind));
    ClearMarks(RewrittenFilesOf(kind));
  }
  RewrittenCount = 0;
}

void RemoveUnfinishedTextFiles() {
  CloseTextFile();
  // By number, an individual's file before a family's of the same number.
  CreatedTextFiles& individuals = CreatedFilesOf(RecordKind::Individual);
  CreatedTextFiles& families = CreatedFilesOf(RecordKind::Family);
  std::size_t individual = individuals.NextMarked(0);
  std::size_t family = families.NextMarked(0);
  while (individual < RecordMarks::Numbers || family < RecordMarks::Numbers) {
    const bool ofIndividual = individual <= family;
    const std::size_t number = ofIndividual ? individual : family;
    const RecordKind kind = ofIndividual ? RecordKind::Individual : RecordKind::Family;
    if (!KeptFilesOf(kind).test(number)) {
      UseRecordTextFile(kind, static_cast<std::uint16_t>(number));
      DeleteRecordTextFile();
    }
    if (ofIndividual) {
      individual = individuals.NextMarked(individual + 1);
    } else {
      family = families.NextMarked(family + 1);
    }
  }
  for (RecordKind kind : {RecordKind::Individual, RecordKind::Family}) {
    CreatedFilesOf(kind).reset();
    ClearMarks(AsideFilesOf(kind));
    ClearMarks(KeptFilesOf(kind));
  }
}

void RemoveUnfinishedTextFilesNow() {
  for (RecordKind kind : {RecordKind::Individual, RecordKind::Family}) {
    const TextFileNames& names = NamesOf(kind);
    CreatedTextFiles& created = CreatedFilesOf(kind);
    CreatedTextFiles& aside = AsideFilesOf(kind);
    CreatedTextFiles& kept = KeptFilesOf(kind);
    if (!names.formed || !names.inFolder) {
      continue;
    }
    char name[FileNameLength];
    std::memcpy(name, names.name.chars + names.name.Size() - FileNameLength, FileNameLength);
    for (std::size_t number = created.NextMarked(0); number < RecordMarks::Numbers;
         number = created.NextMarked(number + 1)) {
      if (kept.test(number)) {
        continue;  // the earlier file, which stays
      }
      PutFiveDigits(name + FileNameLength - DigitsFromEnd, static_cast<std::uint16_t>(number));
      RemoveInFolderNow(names.folder, names.folderHandle, {name, FileNameLength},
                        aside.test(number));
    }
    created.reset();
    ClearMarks(aside);
    ClearMarks(kept);
  }
}

namespace {

// The record's file written aside takes the place of the earlier file of its name, or, when
// the second pass deleted the record's file, the earlier file goes.
int PutInPlace(RecordKind kind, std::uint16_t number) {
  UseRecordTextFile(kind, number);
  if (!RecordHostFound()) {
    return PathNotFound;
  }
  if (!CreatedFilesOf(kind).test(number)) {
    return DeleteFileAt(Import.textFileName.View(), RecordHost);
  }
  if (KeptFilesOf(kind).test(number)) {
    return 0;
  }
  if (!AsideHostFound()) {
    return PathNotFound;
  }
  return RenameAsideAt(Import.textFileName.View(), AsideHost, RecordHost);
}

}  // namespace

int PutTextFilesInPlace() {
  int failure = 0;
  for (RecordKind kind : {RecordKind::Individual, RecordKind::Family}) {
    for (const CreatedTextFiles* marks : {&AsideFilesOf(kind), &KeptFilesOf(kind)}) {
      for (std::size_t number = marks->NextMarked(0); number < RecordMarks::Numbers;
           number = marks->NextMarked(number + 1)) {
        const int done = PutInPlace(kind, static_cast<std::uint16_t>(number));
        // A file gone meanwhile is passed over, as the second pass passes over one.
        if (failure == 0 && done != 0 && done != FileNotFound) {
          failure = done;
        }
      }
    }
  }
  // The files are in place: none of them is the run's to remove any more.
  for (RecordKind kind : {RecordKind::Individual, RecordKind::Family}) {
    CreatedFilesOf(kind).reset();
    ClearMarks(AsideFilesOf(kind));
    ClearMarks(KeptFilesOf(kind));
  }
  return failure;
}

}  // namespace kin::make

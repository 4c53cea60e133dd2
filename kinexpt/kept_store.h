// The kept lines of one record's text file, held for the record while kinexpt /G writes it,
// and their places among the lines it writes: each anchor is matched to a line written, and
// the kept lines that belong to it are written when the lines below that line end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kinformat/kept_lines.h"

namespace kin::expt {

// Room for the kept lines of one record: far more than a real record holds. Lines beyond it
// stay in the text file, and are written at the record's end as they stand.
inline constexpr std::size_t KeptTextCapacity = std::size_t{256} * 1024;
inline constexpr std::size_t KeptEntryCapacity = 4096;
inline constexpr std::uint16_t NoEntry = 0xFFFF;
// GEDCOM levels run from 0 to 99.
inline constexpr std::size_t KeptLevels = 100;
// kinexpt writes lines of the levels 0 to 2 (and CONC lines below them, which are not
// matched): the lines open at once, one a level.
inline constexpr std::size_t TrackedLevels = 4;

// One kept, anchor or original line, its continuations joined onto it.
struct KeptEntry {
  std::uint32_t start = 0;  // its GEDCOM line in the store's text
  std::uint32_t length = 0;
  std::uint32_t fingerprint = 0;  // of an original
  std::uint32_t textLine = 0;     // which kept text-file line it began on
  KeptMark mark = KeptMark::Kept;
  std::uint8_t level = 0;
  std::uint8_t tagLength = 0;  // the tag, after the level and its blank
  // An anchor: the anchor of level - 1 above it (none for level 1). A kept line: the anchor
  // whose end writes it, none for one that stood before every level-1 anchor.
  std::uint16_t owner = NoEntry;
  bool recordLevel = false;  // a level-1 kept line or one below it
  bool orphan = false;       // a kept line with no line of the level above before it
  bool matched = false;      // an anchor matched to a line written
  bool written = false;
};

struct KeptStore {
  std::uint16_t count = 0;
  std::uint32_t textUsed = 0;
  // Kept text-file lines beyond the room: from `roomEndedAt` on (counting every kept
  // text-file line of the file) they stay in the file.
  bool full = false;
  std::uint32_t roomEndedAt = 0;
  std::uint32_t textLinesRead = 0;
  bool lastTaken = false;     // the line before was taken, so a continuation goes onto it
  bool notesMatched = false;  // the record's NOTE matched the level-1 NOTE anchors
  std::uint16_t lastLevelOneAnchor = NoEntry;
  std::uint16_t lastAtLevel[KeptLevels];
  std::uint16_t open[TrackedLevels];  // the anchor each open line written matched
  std::uint8_t openLevels = 0;        // lines open: levels 0 to openLevels - 1
  KeptEntry entries[KeptEntryCapacity];
  char text[KeptTextCapacity];
};

// Receives each line to be written as it stands.
using KeptSink = void (*)(std::string_view line, void* context);

void ClearKeptStore(KeptStore& store);
// Takes one kept text-file line, in file order. False when the store has no room for it.
bool AddKeptTextLine(KeptStore& store, const KeptTextLine& line);
std::string_view EntryText(const KeptStore& store, const KeptEntry& entry);

// A line kinexpt is about to write: the kept lines of the open lines it ends are written
// first; then it is matched. Gives the original to write in its place, or an empty view.
// `fingerprint` is that of the KIN field the line is made of, when it has one. A line
// kinexpt writes only in the form of its original (`lineWritten` false) counts as written
// only when its original is given.
std::string_view TrackWrittenLine(KeptStore& store, std::string_view line,
                                  const std::uint32_t* fingerprint, KeptSink sink, void* context,
                                  bool lineWritten);
// The line written last at the level matched an anchor that has a kept line of the tag
// right below it.
bool OpenLineKeeps(const KeptStore& store, std::uint8_t level, std::string_view tag);
// After the record line: the record-level kept lines that stood before every anchor.
void WriteRecordStart(KeptStore& store, KeptSink sink, void* context);
// At the record's end: the kept lines of the lines still open, then the record-level kept
// lines of anchors that matched nothing, and kept lines that had no place.
void WriteRecordEnd(KeptStore& store, KeptSink sink, void* context);

}  // namespace kin::expt

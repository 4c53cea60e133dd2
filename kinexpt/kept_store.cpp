/*
 * Holds the kept lines, anchors and originals of one record in fixed arrays and gives them back
 * while the record is written. AddKeptTextLine ties entries to the anchor above them as they are
 * loaded. TrackWrittenLine matches written lines to anchors, holds the matches by level in the
 * stack store.open, and sends out the kept lines of a line once one of its own or a lower level
 * ends it. ClearKeptStore comes before loading, WriteRecordStart after the level-0 line,
 * WriteRecordEnd after the last line. The written flag, shared by all these steps, stops an entry
 * from going out twice.
 */
#include "kinexpt/kept_store.h"

#include <algorithm>
#include <cstring>

namespace kin::expt {

namespace {

// A GEDCOM line read as its level, tag and value; level 0 may have an identifier.
struct GedLineParts {
  bool valid = false;
  std::uint8_t level = 0;
  std::string_view tag;
  std::string_view value;
};

// "1 NAME Ann" gives level 1, tag NAME and value Ann; "0 @I1@ INDI" gives level 0 and tag INDI,
// the identifier being skipped. The views point into the line and live no longer than it does.
GedLineParts ReadParts(std::string_view line) {
  GedLineParts parts;
  std::size_t at = 0;
  unsigned level = 0;
  while (at < line.size() && at < 2 && line[at] >= '0' && line[at] <= '9') {
    level = level * 10 + static_cast<unsigned>(line[at] - '0');
    ++at;
  }
  // At most two digits are taken, so a level of three digits fails here on its third digit.
  if (at == 0 || at >= line.size() || line[at] != ' ') {
    return parts;
  }
  ++at;
  if (level == 0 && at < line.size() && line[at] == '@') {
    const std::size_t end = line.find(' ', at);
    at = end == std::string_view::npos ? line.size() : end + 1;
  }
  const std::size_t tagEnd = std::min(line.find(' ', at), line.size());
  if (tagEnd == at) {
    return parts;
  }
  parts.valid = true;
  parts.level = static_cast<std::uint8_t>(level);
  parts.tag = line.substr(at, tagEnd - at);
  // One blank is taken off; further blanks belong to the value.
  parts.value = tagEnd < line.size() ? line.substr(tagEnd + 1) : std::string_view{};
  return parts;
}

// Something must stand between the two signs: "@@" is too short to be a pointer.
bool IsPointer(std::string_view value) {
  return value.size() >= 3 && value.front() == '@' && value.back() == '@';
}

// An original is an anchor too: it marks a place to match, and its text can also replace the line
// written there.
bool IsAnchor(const KeptEntry& entry) {
  return entry.mark == KeptMark::Anchor || entry.mark == KeptMark::Original;
}

std::string_view EntryTag(const KeptStore& store, const KeptEntry& entry) {
  const std::size_t levelDigits = entry.level >= 10 ? 2 : 1;
  return EntryText(store, entry).substr(levelDigits + 1, entry.tagLength);
}

std::string_view EntryValue(const KeptStore& store, const KeptEntry& entry) {
  const std::size_t levelDigits = entry.level >= 10 ? 2 : 1;
  const std::string_view text = EntryText(store, entry);
  // For "1 NAME Ann" this is 1 + 1 + 4 + 1 = 7, where the A stands. A line that ends with its tag
  // gives a start past its end, hence the test below.
  const std::size_t valueStart = levelDigits + 1 + entry.tagLength + 1;
  return valueStart < text.size() ? text.substr(valueStart) : std::string_view{};
}

// The level-1 NOTE anchors all stand for the record's one NOTE.
bool IsNoteAnchor(const KeptStore& store, std::uint16_t index) {
  const KeptEntry& entry = store.entries[index];
  return entry.level == 1 && IsAnchor(entry) && EntryTag(store, entry) == "NOTE";
}

// Since one written NOTE answers for all level-1 NOTE anchors, lines owned by the second or third
// of them must go out when the first one closes.
bool OwnedBy(const KeptStore& store, const KeptEntry& entry, std::uint16_t anchor) {
  if (entry.owner == anchor) {
    return true;
  }
  return entry.owner != NoEntry && IsNoteAnchor(store, anchor) && IsNoteAnchor(store, entry.owner);
}

void WriteEntry(KeptStore& store, KeptEntry& entry, KeptSink sink, void* context) {
  entry.written = true;
  sink(EntryText(store, entry), context);
}

// The kept lines of a line written that ends: those below its anchor, then for a level-1
// anchor the record-level structures that stood after it.
void CloseOpenLine(KeptStore& store, std::uint16_t anchor, KeptSink sink, void* context) {
  if (anchor == NoEntry) {
    return;
  }
  const bool levelOne = store.entries[anchor].level == 1;
  for (const bool recordLevel : {false, true}) {
    if (recordLevel && !levelOne) {
      break;
    }
    for (std::uint16_t k = 0; k < store.count; ++k) {
      KeptEntry& entry = store.entries[k];
      if (entry.mark == KeptMark::Kept && !entry.written && !entry.orphan &&
          entry.recordLevel == recordLevel && OwnedBy(store, entry, anchor)) {
        WriteEntry(store, entry, sink, context);
      }
    }
  }
}

// Closes the deepest line first, so its kept lines come before those of its parent. With three
// levels open, a new level-1 line closes level 2, then level 1, and leaves level 0 open.
void CloseLinesFrom(KeptStore& store, std::uint8_t level, KeptSink sink, void* context) {
  while (store.openLevels > level) {
    --store.openLevels;
    CloseOpenLine(store, store.open[store.openLevels], sink, context);
  }
}

// The anchor a line written matches: of its level and tag below the anchor its parent
// matched; by the pointer when it has one, else the first of that tag not matched yet.
std::uint16_t MatchLine(KeptStore& store, const GedLineParts& line, std::uint16_t parent) {
  // All NOTE anchors are used up by the first NOTE written, and the first anchor stands for them;
  // a later level-1 NOTE matches nothing.
  if (line.level == 1 && line.tag == "NOTE") {
    if (store.notesMatched) {
      return NoEntry;
    }
    store.notesMatched = true;
    std::uint16_t first = NoEntry;
    for (std::uint16_t k = 0; k < store.count; ++k) {
      if (IsNoteAnchor(store, k)) {
        store.entries[k].matched = true;
        first = first == NoEntry ? k : first;
      }
    }
    return first;
  }
  const bool pointer = IsPointer(line.value);
  for (std::uint16_t k = 0; k < store.count; ++k) {
    KeptEntry& entry = store.entries[k];
    if (!IsAnchor(entry) || entry.matched || entry.level != line.level || entry.owner != parent ||
        EntryTag(store, entry) != line.tag) {
      continue;
    }
    const std::string_view value = EntryValue(store, entry);
    // Plain values are not compared, so "1 NAME Bob" still matches the anchor "1 NAME Ann" and
    // keeps its lines after an edit. Pointers must be equal, and a plain line does not take a
    // pointer's anchor.
    if (pointer ? value == line.value : !IsPointer(value)) {
      entry.matched = true;
      return k;
    }
  }
  return NoEntry;
}

}  // namespace

// The entries and text bytes stay as they were; count and textUsed at zero put them out of reach.
void ClearKeptStore(KeptStore& store) {
  store.count = 0;
  store.textUsed = 0;
  store.full = false;
  store.roomEndedAt = 0;
  store.textLinesRead = 0;
  store.lastTaken = false;
  store.notesMatched = false;
  store.lastLevelOneAnchor = NoEntry;
  std::fill(std::begin(store.lastAtLevel), std::end(store.lastAtLevel), NoEntry);
  store.openLevels = 0;
}

bool AddKeptTextLine(KeptStore& store, const KeptTextLine& line) {
  // Counted even for lines that are skipped or find no room: roomEndedAt is such a number, and
  // WriteKeptLinesLeftInFile counts the file's lines the same way to find where to go on.
  const std::uint32_t index = store.textLinesRead++;
  if (store.full) {
    return false;
  }
  if (line.mark == KeptMark::GoesOn) {
    // The line this one continues was not stored, so its continuation is dropped with it.
    if (!store.lastTaken) {
      return true;
    }
    KeptEntry& last = store.entries[store.count - 1];
    if (line.text.size() > KeptTextCapacity - store.textUsed) {
      // The whole line goes to the rest, which stays in the file.
      store.full = true;
      store.roomEndedAt = last.textLine;
      store.textUsed = last.start;
      --store.count;
      return false;
    }
    std::memcpy(store.text + store.textUsed, line.text.data(), line.text.size());
    store.textUsed += static_cast<std::uint32_t>(line.text.size());
    last.length += static_cast<std::uint32_t>(line.text.size());
    return true;
  }
  const GedLineParts parts = ReadParts(line.text);
  store.lastTaken = false;
  // Kept lines are never level 0; a line of no level is no GEDCOM line.
  if (!parts.valid || parts.level == 0) {
    return true;
  }
  // Compared with the room left rather than by adding to textUsed, which never exceeds the
  // capacity, so the subtraction cannot wrap.
  if (store.count == KeptEntryCapacity || line.text.size() > KeptTextCapacity - store.textUsed) {
    store.full = true;
    store.roomEndedAt = index;
    return false;
  }
  const std::uint16_t self = store.count++;
  KeptEntry& entry = store.entries[self];
  entry = {};
  entry.start = store.textUsed;
  entry.length = static_cast<std::uint32_t>(line.text.size());
  entry.fingerprint = line.fingerprint;
  entry.textLine = index;
  entry.mark = line.mark;
  entry.level = parts.level;
  entry.tagLength = static_cast<std::uint8_t>(std::min<std::size_t>(parts.tag.size(), 255));
  std::memcpy(store.text + store.textUsed, line.text.data(), line.text.size());
  store.textUsed += entry.length;
  store.lastTaken = true;
  // Read before this entry puts itself into lastAtLevel. With "1 BIRT" at index 0, a following "2
  // DATE" finds 0 as the line above it.
  const std::uint16_t above = parts.level > 1 ? store.lastAtLevel[parts.level - 1] : NoEntry;
  if (IsAnchor(entry)) {
    // An anchor below a kept line has no held line above it: it matches nothing.
    entry.owner = above != NoEntry && IsAnchor(store.entries[above]) ? above : NoEntry;
    entry.orphan = parts.level > 1 && entry.owner == NoEntry;
    if (parts.level == 1) {
      store.lastLevelOneAnchor = self;
    }
  } else if (parts.level == 1) {
    // Stays NoEntry when no level-1 anchor came before; WriteRecordStart looks for just these.
    entry.owner = store.lastLevelOneAnchor;
    entry.recordLevel = true;
  } else if (above == NoEntry) {
    entry.orphan = true;
  } else if (IsAnchor(store.entries[above])) {
    entry.owner = above;
  } else {
    // A kept line below a kept line takes over its ties, so the whole structure goes out together
    // and in order: a kept "1 EVEN" after anchor 4 and its "2 DATE" both have owner 4 and
    // recordLevel set.
    entry.owner = store.entries[above].owner;
    entry.recordLevel = store.entries[above].recordLevel;
    entry.orphan = store.entries[above].orphan;
  }
  store.lastAtLevel[parts.level] = self;
  return true;
}

// The view points into the store's text and holds until the store is cleared and loaded again.
std::string_view EntryText(const KeptStore& store, const KeptEntry& entry) {
  return {store.text + entry.start, entry.length};
}

// Sends the kept lines of ended lines to the sink before returning, so they precede the line the
// caller writes next. Returns the original to write in its place, or nothing when the caller's own
// line stands. With lineWritten false and no original, no line will appear, so the entry is set
// free again and nothing is opened.
std::string_view TrackWrittenLine(KeptStore& store, std::string_view line,
                                  const std::uint32_t* fingerprint, KeptSink sink, void* context,
                                  bool lineWritten) {
  const GedLineParts parts = ReadParts(line);
  if (!parts.valid) {
    return {};
  }
  CloseLinesFrom(store, parts.level, sink, context);
  if (parts.level >= TrackedLevels) {
    return {};
  }
  std::uint16_t matched = NoEntry;
  if (parts.level >= 1) {
    const std::uint16_t parent =
        parts.level == 1 || store.openLevels < parts.level ? NoEntry : store.open[parts.level - 1];
    // An anchor without a held line above it also has NoEntry as owner. Without this test, a
    // deeper line whose parent matched nothing would match such an anchor.
    if (parts.level == 1 || parent != NoEntry) {
      matched = MatchLine(store, parts, parent);
    }
  }
  std::string_view original;
  if (matched != NoEntry) {
    const KeptEntry& entry = store.entries[matched];
    // Equal fingerprints mean the field is unchanged; otherwise the anchor still matches, but the
    // newly built line is the one written.
    if (entry.mark == KeptMark::Original && fingerprint != nullptr &&
        *fingerprint == entry.fingerprint) {
      original = EntryText(store, entry);
    }
  }
  if (!lineWritten && original.empty()) {
    if (matched != NoEntry) {
      store.entries[matched].matched = false;
    }
    return {};
  }
  // Fills skipped levels: a level-2 line straight after level 0 sets open[1] to NoEntry.
  while (store.openLevels < parts.level) {
    store.open[store.openLevels++] = NoEntry;
  }
  // Stored even when nothing matched, so that lines below this one find no parent.
  store.open[parts.level] = matched;
  store.openLevels = static_cast<std::uint8_t>(parts.level + 1);
  return original;
}

// Answers only while the line of that level is still open, that is, before a line of its own or a
// lower level is tracked. The line asked for must be a direct child, at level + 1.
bool OpenLineKeeps(const KeptStore& store, std::uint8_t level, std::string_view tag) {
  if (store.openLevels <= level || store.open[level] == NoEntry) {
    return false;
  }
  const std::uint16_t anchor = store.open[level];
  for (std::uint16_t k = 0; k < store.count; ++k) {
    const KeptEntry& entry = store.entries[k];
    if (entry.mark == KeptMark::Kept && entry.owner == anchor && entry.level == level + 1 &&
        EntryTag(store, entry) == tag) {
      return true;
    }
  }
  return false;
}

// Writes the record-level structures that stood before the first level-1 anchor, so they come
// right after the record line again.
void WriteRecordStart(KeptStore& store, KeptSink sink, void* context) {
  for (std::uint16_t k = 0; k < store.count; ++k) {
    KeptEntry& entry = store.entries[k];
    if (entry.mark == KeptMark::Kept && !entry.written && entry.recordLevel && !entry.orphan &&
        entry.owner == NoEntry) {
      WriteEntry(store, entry, sink, context);
    }
  }
}

// Closing down to level 0 comes first, so lines with a matched anchor still go out at their places
// before the leftovers.
void WriteRecordEnd(KeptStore& store, KeptSink sink, void* context) {
  CloseLinesFrom(store, 0, sink, context);
  // What is left is record-level structures whose anchor matched nothing (or that stood
  // before every anchor), and lines that had no line above them: all at the record's end.
  // Kept lines below an anchor that matched nothing are not written: their parent is gone.
  for (std::uint16_t k = 0; k < store.count; ++k) {
    KeptEntry& entry = store.entries[k];
    if (entry.mark == KeptMark::Kept && !entry.written && (entry.recordLevel || entry.orphan)) {
      WriteEntry(store, entry, sink, context);
    }
  }
}

}  // namespace kin::expt

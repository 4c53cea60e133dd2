// kinmake /G keeps what the KIN file has no field for. The lines of an individual or a family
// that no KIN field holds go to the record's text file as kept lines, behind the anchors
// that tell where they stood (kinformat/kept_lines.h); kinexpt /G writes them back as the
// GEDCOM lines they were. Records of kinds the KIN file has none for, and the header's lines
// beyond those kinexpt /G writes itself, go whole to the records file beside the KIN file.
#pragma once

#include <cstdint>
#include <string_view>

#include "kinmake/dropped_lines.h"

namespace kin::make {

inline constexpr std::string_view RecordsFileRefusedMessage =
    "No records file: it would stand in the place of the input or the KIN file: ";

// A level-0 line: the record before has ended, and with it its anchors.
void ClearKeptLines();
// The current line of level 1 or 2 became a KIN field (or a text-file line of its own): a
// kept line after it, or below it, is told where it stood by an anchor naming it.
void NoteHeldLine();
// First pass: the current line as a kept line of the record's text file, after the anchors
// it needs; a line longer than a text-file line goes on in continuation lines.
void KeepLine();
// First pass: the original of the current line, which the KIN file holds in another form,
// with the fingerprint of the KIN lines made of it; it stands for the line's anchor.
void KeepOriginal(std::uint32_t fingerprint, std::string_view line);
// The original written for the current line stands for no anchor (a note's continuation).
void ForgetOriginal();
// The current line starts a branch of the kind that the KIN file has no field for: it is
// kept, and so is every line below it (`kept` false: the branch is passed over, as below a
// link to no record; in the header, the records file takes its lines).
void KeepBranch(DroppedKind kind, bool kept = true);
// A line below the branch's first line: kept with it, or passed over.
void KeepBranchLine();

// Second pass: the current line of the header goes to the records file when kinexpt /G does
// not write a line of its kind itself.
void KeepHeaderLine();
// Second pass: the current line of a record that the KIN file has no kind for goes to the
// records file.
void KeepRecordLine();
// Second pass, at the header's end: the comment line that names the records file.
void NameRecordsFile();
// The records file's name: the KIN file's, with the records file's extension.
void CreateRecordsFile();
// Writes it out before the KIN file takes its place, then takes its own; 0 or the DOS number
// of the step that failed.
int FlushRecordsFile();
int CommitRecordsFile();
void DiscardRecordsFile();

}  // namespace kin::make

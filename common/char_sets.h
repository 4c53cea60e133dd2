// The character sets a GEDCOM file may name in its header, read into code page 437: the one
// character set of KIN files and record text files. Text is read in pieces (a long line comes
// in several), so the decoder keeps what the end of a piece leaves open for the next one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kin {

enum class GedcomCharSet : std::uint8_t { Cp437, Utf8, Ansel, Windows1252, Ascii };

// The character set a header CHAR value names, compared without case and with blanks at
// either end ignored: "UTF-8"/"UTF8" -> Utf8; "ANSEL" -> Ansel; "ANSI", "WINDOWS-1252",
// "CP1252", "ISO-8859-1", "ISO8859-1", "LATIN1" -> Windows1252; "ASCII" -> Ascii;
// "IBMPC", "IBM PC", "CP437", "IBM437" -> Cp437. False for any other name (the caller decides).
bool CharSetOfName(std::string_view name, GedcomCharSet& charSet);

struct Cp437Decoder {
  GedcomCharSet charSet = GedcomCharSet::Cp437;
  // The end of the last piece that the next piece of the same text may still change; it comes
  // first in the next piece. UTF-8: the bytes of a cut character, after the letter that ends
  // the piece when a combining mark may follow it. ANSEL: the combining marks that wait for
  // their letter.
  char pending[8];
  std::uint8_t pendingCount = 0;
  // Characters code page 437 lacks, written as the letter without accent, a look-alike or "?";
  // a combining mark that is dropped counts on its own.
  std::uint32_t replaced = 0;
};

// Appends the bytes, read in the decoder's character set, to `out` as code page 437 and returns
// the count written: never more than pendingCount + bytes.size(), which `out` must hold.
// `more`: the bytes are followed by more of the same text (the next piece of a long line), so
// a character cut at the end waits in `pending`; with more == false it is settled now.
//
// Codes below 128 stay as they are in every set, and Cp437 and Ascii keep every byte. A
// character code page 437 lacks becomes its letter without accents (L with stroke -> L, o with
// double acute -> o, O with stroke -> O, eth -> d; a ligature gives its first letter, OE -> O),
// an ASCII look-alike (typographic quotes, dashes and spaces; the dagger, the genealogists'
// mark of a death, -> +) or else "?" (the ellipsis too, having no one-character look-alike).
// UTF-8: a combining mark after an ASCII letter makes the accented letter where code page 437
// has it, else it is dropped; a byte that is no valid UTF-8 is read as Windows-1252, and a
// byte-order mark is dropped uncounted. ANSEL: the combining marks before a letter make the
// accented letter the same way, else the letter stands alone and counts once; marks before a
// blank or at the end of the text are dropped, each counted.
std::size_t DecodeToCp437(Cp437Decoder& decoder, std::string_view bytes, char* out, bool more);

// The bytes, read whole in the character set, as UTF-8: what a line of the file said, where
// code page 437 lacks a character of it. ANSEL's combining marks, which stand before their
// letter, go after it, as Unicode has them; a code a set leaves undefined becomes U+FFFD.
// UTF-8 is copied as it is. `out` must hold 3 bytes for each byte read.
std::size_t DecodeToUtf8(GedcomCharSet charSet, std::string_view bytes, char* out);

// Streaming UTF-8 validity of a whole file read in pieces (lines): a sequence may be cut
// between two pieces only when the first piece is marked `more`.
struct Utf8Scan {
  char pending[3];  // the start of a sequence the end of the last piece cut
  std::uint8_t pendingCount = 0;
  bool valid = true;
};
void ScanUtf8(Utf8Scan& scan, std::string_view bytes, bool more);

}  // namespace kin

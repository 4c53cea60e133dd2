// Writes the list of record text files that kinmake_floor creates, reads back and deletes,
// from a folder where kinmake ran with its deletions held back (bench/run runs it under
// strace, which answers each deletion as done without making it), so the folder holds
// every record text file the run created, at the size it was written.
//   text_file_plan FOLDER DELETED
// DELETED names the files the run deleted, one a line (a name may carry a folder in front).
// Prints one line a record text file, individuals then families, each by number:
//   NAME BYTES FLAGS
// FLAGS is R when one of the file's first nine lines is a carried-field line, so that the
// second pass must read the file back to take its fields, D when the run deleted it (a
// file that held nothing but carried fields), both, or "-".
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kinformat/carried_fields.h"
#include "kinformat/record_text_file.h"

namespace {

namespace fs = std::filesystem;

struct Entry {
  int kind = 0;  // 0 individuals, 1 families: the order of the list
  std::string name;
  std::uintmax_t bytes = 0;
  bool readBack = false;
  bool deleted = false;
};

// PERnnnnn.TXT or MARnnnnn.TXT, as kinmake creates them; the kind, or -1.
int TextFileKind(std::string_view name) {
  if (name.size() != 12 || name.substr(8) != kin::TextFileExtension) {
    return -1;
  }
  if (!std::all_of(name.begin() + 3, name.begin() + 8,
                   [](char c) { return c >= '0' && c <= '9'; })) {
    return -1;
  }
  if (name.substr(0, 3) == kin::IndividualTextPrefix) {
    return 0;
  }
  if (name.substr(0, 3) == kin::FamilyTextPrefix) {
    return 1;
  }
  return -1;
}

bool IsCarriedLine(std::string_view line) {
  std::string_view rest;
  for (const kin::CarriedPrefix& prefix : kin::CarriedPrefixes) {
    if (kin::MatchCarriedPrefix(line, prefix.prefix, rest)) {
      return true;
    }
  }
  return false;
}

bool HoldsCarriedLine(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::string line;
  for (int k = 0; k < kin::CarriedLinesReadBack && std::getline(file, line); ++k) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (IsCarriedLine(line)) {
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: text_file_plan FOLDER DELETED\n", stderr);
    return 2;
  }
  std::set<std::string> deleted;
  {
    std::ifstream list(argv[2]);
    if (!list) {
      std::perror(argv[2]);
      return 1;
    }
    for (std::string line; std::getline(list, line);) {
      if (!line.empty()) {
        deleted.insert(fs::path(line).filename().string());
      }
    }
  }
  std::vector<Entry> entries;
  std::error_code error;
  for (const fs::directory_entry& item : fs::directory_iterator(argv[1], error)) {
    const std::string name = item.path().filename().string();
    const int kind = TextFileKind(name);
    if (kind < 0 || !item.is_regular_file()) {
      continue;
    }
    Entry entry{kind, name, item.file_size(), false, deleted.erase(name) > 0};
    entry.readBack = HoldsCarriedLine(item.path());
    entries.push_back(entry);
  }
  if (error) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.message().c_str());
    return 1;
  }
  // A deleted name with no file is a deletion that was made after all: the list would be
  // short of a file.
  for (const std::string& name : deleted) {
    if (TextFileKind(name) >= 0) {
      std::fprintf(stderr, "text_file_plan: %s was deleted and is not in %s\n", name.c_str(),
                   argv[1]);
      return 1;
    }
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.kind != b.kind ? a.kind < b.kind : a.name < b.name;
  });
  for (const Entry& entry : entries) {
    std::string flags;
    if (entry.readBack) {
      flags += 'R';
    }
    if (entry.deleted) {
      flags += 'D';
    }
    std::printf("%s %ju %s\n", entry.name.c_str(), entry.bytes,
                flags.empty() ? "-" : flags.c_str());
  }
  return 0;
}

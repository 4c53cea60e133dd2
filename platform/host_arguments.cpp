#include "platform/host_arguments.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/drive_table.h"
#include "platform/machine.h"

namespace kin {

namespace {

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsFolder(const std::string& hostPath) {
  struct stat status {};
  return Host->stat(hostPath.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// An argument that begins with "/" is a host path unless it reads as switches: letters and
// slashes only, with no folder of the host at its first word (/N, /N/B, /NB, /x), or a lone
// slash before one character (/?).
bool SlashArgumentIsPath(std::string_view argument) {
  std::size_t longestWord = 0;
  std::size_t words = 0;
  bool lettersOnly = true;
  std::size_t start = 1;
  while (start <= argument.size()) {
    std::size_t end = argument.find('/', start);
    if (end == std::string_view::npos) {
      end = argument.size();
    }
    const std::string_view word = argument.substr(start, end - start);
    for (char c : word) {
      lettersOnly = lettersOnly && IsLetter(c);
    }
    if (!word.empty()) {
      ++words;
      longestWord = std::max(longestWord, word.size());
    }
    start = end + 1;
  }
  if (longestWord <= 1) {
    return false;
  }
  if (!lettersOnly) {
    return true;
  }
  const std::string_view first = argument.substr(1, argument.find('/', 1) - 1);
  return words >= 2 && first.size() >= 2 && IsFolder("/" + std::string(first));
}

// A host path is read as a path when it begins with "/", or when the word before its first
// "/" is a folder (gen/family.ged, ./family.ged, ../x/family.ged).
bool IsHostPath(std::string_view argument) {
  if (argument.empty() || argument.find_first_of("'\"") != std::string_view::npos ||
      argument[0] == '-') {
    return false;
  }
  if (argument[0] == '/') {
    return SlashArgumentIsPath(argument);
  }
  const std::size_t slash = argument.find('/');
  return slash != std::string_view::npos && IsFolder(std::string(argument.substr(0, slash)));
}

// The absolute path with its folder's links resolved, the way the drive map's folders are;
// the last name stays as typed, so a link named on the command line is the link.
std::string AbsolutePath(std::string_view argument) {
  std::string path;
  if (argument[0] != '/') {
    char here[PATH_MAX];
    path = Host->getcwd(here, sizeof here) != nullptr ? here : "/";
    path += '/';
  }
  path += argument;
  while (path.size() > 1 && path.back() == '/') {
    path.pop_back();
  }
  const std::size_t slash = path.rfind('/');
  std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  std::string name = path.substr(slash + 1);
  if (name == "." || name == "..") {
    folder = path;
    name.clear();
  }
  char resolved[PATH_MAX];
  if (Host->realpath(folder.c_str(), resolved) != nullptr) {
    folder = resolved;
  }
  if (name.empty()) {
    return folder;
  }
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// A word the DOS splitter would cut at a blank or a dash is put in quotes.
std::string QuotedIfNeeded(std::string word) {
  bool needsQuotes = false;
  for (char c : word) {
    needsQuotes = needsQuotes || static_cast<unsigned char>(c) <= ' ' || c == '-' || c == '/';
  }
  if (!needsQuotes || word.find_first_of("'\"") != std::string::npos) {
    return word;
  }
  return "\"" + word + "\"";
}

}  // namespace

bool DosArgument(std::string_view hostArgument, std::string& dosArgument) {
  dosArgument.clear();
  if (IsHostPath(hostArgument)) {
    std::string dosName;
    if (!DosNameOfHostPath(AbsolutePath(hostArgument), dosName)) {
      return false;
    }
    dosArgument = QuotedIfNeeded(dosName);
    return true;
  }
  const bool switchesOrQuoted = hostArgument.empty() || hostArgument[0] == '/' ||
                                hostArgument[0] == '-' ||
                                hostArgument.find_first_of("'\"/") != std::string_view::npos;
  dosArgument =
      switchesOrQuoted ? std::string(hostArgument) : QuotedIfNeeded(std::string(hostArgument));
  return true;
}

bool DosArguments(std::span<const std::string_view> hostArguments,
                  std::vector<std::string>& dosArguments, std::string& outsidePath) {
  dosArguments.clear();
  for (std::string_view argument : hostArguments) {
    std::string dosArgument;
    if (!DosArgument(argument, dosArgument)) {
      outsidePath = argument;
      return false;
    }
    dosArguments.push_back(std::move(dosArgument));
  }
  return true;
}

}  // namespace kin

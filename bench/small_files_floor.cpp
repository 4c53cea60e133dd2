// The floor of the record text files: creates K small files in a directory, writes a few
// note lines to each with one write and closes it, as a converter that creates K record
// text files must at least do.
//   small_files_floor DIRECTORY K
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: small_files_floor DIRECTORY K\n", stderr);
    return 2;
  }
  const long count = std::strtol(argv[2], nullptr, 10);
  if (count < 0 || count > 99999) {
    std::fputs("small_files_floor: K must be 0 to 99999\n", stderr);
    return 2;
  }
  static const char Lines[] =
      "1 NOTE the family moved to the farm near the old mill in the spring\r\n"
      "1 NOTE census lists him as a farmer with his brother and sister\r\n"
      "1 NOTE buried near the church\r\n";
  char name[4096];
  for (long k = 0; k < count; ++k) {
    std::snprintf(name, sizeof name, "%s/PER%05ld.TXT", argv[1], k);
    const int handle = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (handle < 0) {
      std::perror(name);
      return 1;
    }
    if (::write(handle, Lines, sizeof Lines - 1) != static_cast<ssize_t>(sizeof Lines - 1) ||
        ::close(handle) != 0) {
      std::perror(name);
      return 1;
    }
  }
  return 0;
}

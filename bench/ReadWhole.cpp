// The floor of loading a movie that is kept in memory: reads the whole file
// into freshly allocated memory of its size and touches every page of it.
// bench/compare times quorvin-cli info against it.
//
//   read_whole [--small-pages] FILE
//
// The memory is asked for in huge pages, as the movie loader asks for its
// block: where each page fault is dear (in a virtual machine above all), a
// read into small pages spends most of its time clearing and mapping them,
// which no loader needs to. --small-pages reads into plain allocated memory.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <cstdlib>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

unsigned char* Allocate(size_t size, bool hugePages)
{
  constexpr size_t HugePage = size_t{2} << 20;
  if (!hugePages)
    return static_cast<unsigned char*>(std::malloc(size ? size : 1));
  const size_t rounded = (size + HugePage) & ~(HugePage - 1);
  void* bytes = std::aligned_alloc(HugePage, rounded);
  if (bytes)
    madvise(bytes, rounded, MADV_HUGEPAGE);
  return static_cast<unsigned char*>(bytes);
}

} // namespace

int main(int argc, char* argv[])
{
  const bool smallPages = argc == 3 && std::strcmp(argv[1], "--small-pages") == 0;
  if (argc != 2 && !smallPages) {
    std::fprintf(stderr, "usage: read_whole [--small-pages] FILE\n");
    return 2;
  }
  const char* path = argv[argc - 1];
  const int file = open(path, O_RDONLY);
  struct stat facts {};
  if (file < 0 || fstat(file, &facts) != 0) {
    std::fprintf(stderr, "read_whole: %s: %s\n", path, std::strerror(errno));
    return 1;
  }
  const auto size = static_cast<size_t>(facts.st_size);
  const std::unique_ptr<unsigned char, decltype(&std::free)> bytes(Allocate(size, !smallPages), std::free);
  if (!bytes) {
    std::fprintf(stderr, "read_whole: no memory for %zu bytes\n", size);
    return 1;
  }
  for (size_t done = 0; done < size;) {
    const ssize_t got = read(file, bytes.get() + done, size - done);
    if (got <= 0) {
      std::fprintf(stderr, "read_whole: %s: %s\n", path, got == 0 ? "file shrank" : std::strerror(errno));
      return 1;
    }
    done += static_cast<size_t>(got);
  }
  close(file);
  // One byte of every page, summed and printed, so that no page goes untouched.
  unsigned sum = 0;
  for (size_t i = 0; i < size; i += 4096)
    sum += bytes.get()[i];
  std::printf("%zu bytes, page sum %u\n", size, sum);
}

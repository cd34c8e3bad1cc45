// make_initial_bank FILE: writes the patchbank of the installation medium,
// 128 initial patches made by KORU's own record code.
#include <cstdio>
#include <memory>

#include "patch_record.h"
#include "patchbank.h"

namespace {

struct CFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_initial_bank FILE\n");
    return 2;
  }
  if (!AllocPatchbank()) return 1;
  InitAllPatches();
  std::unique_ptr<std::FILE, CFileCloser> file(std::fopen(argv[1], "wb"));
  if (!file) {
    std::perror(argv[1]);
    return 1;
  }
  for (const PatchRecord* record : g_patchbank)
    if (std::fwrite(record, sizeof *record, 1, file.get()) != 1) return 1;
  const bool closed = std::fclose(file.release()) == 0;
  FreePatchbank();
  return closed ? 0 : 1;
}

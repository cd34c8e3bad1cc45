// SPDX-License-Identifier: GPL-3.0-or-later
// make_initial_bank FILE: writes the starter bank (records/starter_bank.h)
// with KORU's own record code, for the installation medium and for the
// working folder of `make run`.
#include <cstdio>
#include <vector>

#include "patchbank_file.h"
#include "starter_bank.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_initial_bank FILE\n");
    return 2;
  }
  std::vector<PatchRecord> records(kPatches);
  PatchPointers pointers{};
  for (int i = 0; i < kPatches; ++i) pointers[size_t(i)] = &records[size_t(i)];
  MakeStarterBank(pointers);
  if (const FileError error = WritePatchbankFile(argv[1], pointers); error != FileError::kNone) {
    std::fprintf(stderr, "make_initial_bank: %s\n", FileErrorText(error, argv[1]).c_str());
    return 1;
  }
  return 0;
}

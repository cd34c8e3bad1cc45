// banknarrow: converts koru.cfg and one patchbank from the current layout
// with 32-bit switches to the older one with 16-bit switches.
#include "conversions.h"
#include "migration.h"

int main(int argc, char** argv) {
  static constexpr MigrationDirection kNarrow{
      "KORU 32 to 16 bit\n",
      2070,
      "koru.c32",
      "Old KORU.CFG is saved as KORU.C32\n",
      "Usage: banknarrow [Patchbank]\n",
      1,
      174080,
      "File %s is not a KORU 32 bit patchbank.\n",
      ".B32",
      NarrowConfigFile,
      NarrowPatchbankFile,
  };
  return RunMigration(kNarrow, argc, argv);
}

// bankwiden: converts koru.cfg and one patchbank from the older layout with
// 16-bit switches to the current one with 32-bit switches.
#include "conversions.h"
#include "migration.h"

int main(int argc, char** argv) {
  static constexpr MigrationDirection kWiden{
      "KORU 16 to 32 bit\n",
      1038,
      "koru.c16",
      "Old KORU.CFG is saved as KORU.C16\n",
      "Usage: bankwiden [Patchbank]\n",
      0,
      129024,
      "File %s is not a KORU 16 bit patchbank.\n",
      ".B16",
      WidenConfigFile,
      WidenPatchbankFile,
  };
  return RunMigration(kWiden, argc, argv);
}

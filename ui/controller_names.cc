// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller_names.h"

namespace {

// Makes the item texts of a controller list from a small table of named numbers. A lookup walks
// the table and falls back to the plain number, and the full list is "OFF" followed by the
// lookup's result for 0 to 127.
struct NamedController {
  int number;
  const char* text;
};

// Controllers whose items carry a name; every other item is the number.
constexpr std::array<NamedController, 31> kNamedControllers{{
    {1, "1 Mod. wheel"},
    {2, "2 Breath control"},
    {4, "4 Foot control"},
    {5, "5 Portamento time "},
    {6, "6 Data slider MSB"},
    {7, "7 Volume "},
    {8, "8 Balance"},
    {9, "9 "},
    {10, "10 Panpot"},
    {11, "11Expression"},
    {38, "38 Data slider LSB"},
    {64, "64 Sustain pedal"},
    {65, "65 Portamento on/off"},
    {66, "66 Sostenuto"},
    {67, "67 Soft pedal"},
    {69, "69 Hold pedal 2"},
    {91, "91 Effect 1 depth"},
    {92, "92 Effect 2 depth"},
    {93, "93 Effect 3 depth"},
    {94, "94 Effect 4 depth"},
    {95, "95 Effect 5 depth"},
    {96, "96 Increment"},
    {97, "97 Decrement"},
    {120, "120 All sounds off"},
    {121, "121 Reset all contr."},
    {122, "122 Local on/off"},
    {123, "123 All notes off"},
    {124, "124 Omni off"},
    {125, "125 Omni on"},
    {126, "126 Mono on"},
    {127, "127 Poly on"},
}};

}  // namespace

QString ControllerName(int controller) {
  for (const NamedController& named : kNamedControllers) {
    if (named.number == controller) return QString::fromLatin1(named.text);
  }
  // No range check: 3 gives "3", and a number outside 0-127 also comes back as its digits.
  return QString::number(controller);
}

QStringList ControllerListItems() {
  QStringList items{QStringLiteral("OFF")};
  // With "OFF" at index 0, controller 7 lands at index 8, as IndexFromController expects.
  for (int controller = 0; controller < 128; ++controller) items << ControllerName(controller);
  return items;
}

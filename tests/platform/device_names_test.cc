// SPDX-License-Identifier: GPL-3.0-or-later
// Device names: at most 31 bytes, unique, and the same from run to run.
#include <gtest/gtest.h>

#include "device_names.h"

namespace {

// Checks that MakeDeviceNames returns one name for each port name, at the same index. Names that
// fit are kept, longer ones are cut and marked with a hash, and repeated ones get a number. These
// two differ only in their last character, far behind the cut, so only the hash can tell them
// apart.
const std::string kLong = "a2j:Midi Through [14] (capture): Midi Through Port-0";
const std::string kLongOther = "a2j:Midi Through [14] (capture): Midi Through Port-1";

TEST(DeviceNames, ShortNamesStayAsTheyAre) {
  EXPECT_EQ(MakeDeviceNames({"system:midi_capture_1", "synth:in"}),
            (std::vector<std::string>{"system:midi_capture_1", "synth:in"}));
  const std::string exactly31(31, 'x');
  EXPECT_EQ(MakeDeviceNames({exactly31})[0], exactly31);
}

TEST(DeviceNames, LongNamesKeepTheirStartAndAHashOfTheWhole) {
  const auto names = MakeDeviceNames({kLong, kLongOther});
  for (const std::string& name : names) {
    EXPECT_EQ(name.size(), 31u);
    EXPECT_EQ(name.substr(0, 24), kLong.substr(0, 24));
    EXPECT_EQ(name[24], '~');
  }
  EXPECT_NE(names[0], names[1]) << "names that differ only at the end stay apart";
}

TEST(DeviceNames, TheNoteExample) {
  // Pins the hash itself: 24 bytes of the name, '~' and six hex digits make 31. Another hash
  // function would rename devices between versions.
  EXPECT_EQ(MakeDeviceNames({kLong})[0], "a2j:Midi Through [14] (c~1EECD8");
}

TEST(DeviceNames, SameForTheSamePortWhateverElseExists) {
  const auto alone = MakeDeviceNames({kLong});
  const auto among = MakeDeviceNames({"x:y", kLongOther, kLong, "z:w"});
  EXPECT_EQ(alone[0], among[2]);
  EXPECT_EQ(MakeDeviceNames({kLong}), alone) << "deterministic";
}

TEST(DeviceNames, DuplicatesAreNumberedInListOrder) {
  const auto names = MakeDeviceNames(
      {"USB MIDI Interface MIDI 1", "USB MIDI Interface MIDI 1", "USB MIDI Interface MIDI 1"});
  EXPECT_EQ(names, (std::vector<std::string>{"USB MIDI Interface MIDI 1", "USB MIDI Interface MIDI 1 #2",
                                             "USB MIDI Interface MIDI 1 #3"}));
  const std::string full31(31, 'y');
  const auto longDuplicates = MakeDeviceNames({full31, full31});
  // The suffix counts towards the limit, so the name gives up three bytes for it: 28 + 3 = 31.
  EXPECT_EQ(longDuplicates[1], std::string(28, 'y') + " #2");
}

TEST(DeviceNames, NeverCutInsideACharacter) {
  // 23 ASCII bytes and then two-byte characters: byte 24 would split one.
  const std::string name = std::string(23, 'a') + "\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC";
  const std::string shortName = MakeDeviceNames({name})[0];
  EXPECT_LE(shortName.size(), 31u);
  // The cut moves back to 23 bytes, so the result is 23 + 1 + 6 = 30 bytes, one below the limit.
  EXPECT_EQ(shortName.substr(0, 24), std::string(23, 'a') + "~");
}

}  // namespace

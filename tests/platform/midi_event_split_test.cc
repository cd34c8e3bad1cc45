// SPDX-License-Identifier: GPL-3.0-or-later
// Raw bytes of one incoming event, and the calls the input callback gets.
#include <gtest/gtest.h>

#include <vector>

#include "midi_event_split.h"

namespace {

// Runs SplitMidiEvent over a table of byte sequences, then checks the two helpers that measure and
// unpack a packed message. Each row holds the bytes of one event, the packed messages expected
// from it and the number of drops. A packed message carries its status in the low byte and its
// data bytes above it, so 90 3C 40 becomes 0x403C90. The helper tests use the same packing in the
// other direction.
struct SplitCase {
  const char* name;
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> messages;  // handed on, packed
  // Counts broken-off messages or stray runs, not bytes: in B0 07 C0 90 3C 40 the controller and
  // the program change are each cut off by the next status, giving 2, while the lone data bytes 3C
  // 40 give 1. Skipped system exclusive adds nothing, even unterminated, but an empty event counts
  // as 1.
  int dropped;                     // malformed messages, not handed on
};

// clang-format off
const SplitCase kCases[] = {
    //                       bytes on the wire                 handed on                  dropped
    {"note_on",              {0x90, 0x3C, 0x40},               {0x403C90},                0},
    {"note_on_velocity_0",   {0x91, 0x3C, 0x00},               {0x003C91},                0},
    {"program_change",       {0xC5, 0x07},                     {0x07C5},                  0},
    {"channel_pressure",     {0xD0, 0x7F},                     {0x7FD0},                  0},
    {"pitch_bend",           {0xEF, 0x00, 0x40},               {0x4000EF},                0},
    {"clock",                {0xF8},                           {0xF8},                    0},
    {"song_position",        {0xF2, 0x10, 0x20},               {0x2010F2},                0},
    {"song_select",          {0xF3, 0x05},                     {0x05F3},                  0},
    {"tune_request",         {0xF6},                           {0xF6},                    0},
    {"running_status",       {0x90, 0x3C, 0x40, 0x3E, 0x41},   {0x403C90, 0x413E90},      0},
    {"running_status_2byte", {0xC0, 0x01, 0x02},               {0x01C0, 0x02C0},          0},
    {"two_messages",         {0xB0, 0x07, 0x64, 0xC1, 0x05},   {0x6407B0, 0x05C1},        0},
    {"real_time_inside",     {0x90, 0x3C, 0xFE, 0x40},         {0xFE, 0x403C90},          0},
    {"sysex_skipped",        {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, {},                    0},
    {"sysex_then_note",      {0xF0, 0x01, 0xF7, 0x90, 0x3C, 0x40}, {0x403C90},            0},
    {"clock_inside_sysex",   {0xF0, 0x01, 0xF8, 0x02, 0xF7},   {0xF8},                    0},
    {"sysex_unterminated",   {0xF0, 0x01, 0x02},               {},                        0},
    {"system_common_ends_running_status", {0x90, 0x3C, 0x40, 0xF6, 0x3E, 0x40},
                                                               {0x403C90, 0xF6},          1},
    // A controller without its value must not become value 0.
    {"cut_short_controller", {0xB0, 0x07},                     {},                        1},
    {"cut_short",            {0x90, 0x3C},                     {},                        1},
    {"cut_short_by_status",  {0x90, 0x3C, 0x80, 0x3C, 0x00},   {0x003C80},                1},
    {"cut_short_twice",      {0xB0, 0x07, 0xC0, 0x90, 0x3C, 0x40}, {0x403C90},            2},
    {"running_status_cut_short", {0xB0, 0x07, 0x64, 0x0A},    {0x6407B0},                1},
    {"status_alone",         {0xB0},                           {},                        1},
    {"no_status",            {0x3C, 0x40},                     {},                        1},
    {"empty",                {},                               {},                        1},
    {"undefined_system",     {0xF4, 0xF9, 0xFD},               {0xF4, 0xF9, 0xFD},        0},
};
// clang-format on

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, HandsOnCompleteMessagesInOrderAndCountsTheRest) {
  const SplitCase& c = GetParam();
  std::vector<uint32_t> messages;
  int dropped = 0;
  // The row "empty" passes size 0 with a data pointer that may be null, so the splitter must not
  // read before checking the size.
  SplitMidiEvent(
      c.bytes.data(), c.bytes.size(), [&](uint32_t message) { messages.push_back(message); },
      [&] { ++dropped; });
  // Compares order as well as content: with 90 3C FE 40 the real-time byte FE is expected first,
  // because the note around it is complete only at 40.
  EXPECT_EQ(messages, c.messages);
  EXPECT_EQ(dropped, c.dropped);
}

// The row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SplitTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The length includes the status byte; 0 marks a byte that starts no short message, such as a data
// byte, F0 or F7.
TEST(ShortMessage, LengthByStatus) {
  const std::pair<uint8_t, int> cases[] = {{0x00, 0}, {0x7F, 0}, {0x80, 3}, {0x9F, 3}, {0xA0, 3}, {0xB0, 3},
                                           {0xC0, 2}, {0xDF, 2}, {0xE0, 3}, {0xF0, 0}, {0xF1, 2}, {0xF2, 3},
                                           {0xF3, 2}, {0xF6, 1}, {0xF7, 0}, {0xF8, 1}, {0xFF, 1}};
  // The cast prints the status as a number, since a uint8_t would be streamed as a character.
  for (const auto& [status, length] : cases) EXPECT_EQ(ShortMessageLength(status), length) << int(status);
}

TEST(ShortMessage, UnpackRefusesWhatIsNoShortMessage) {
  std::array<uint8_t, 3> bytes;
  EXPECT_EQ(UnpackShortMessage(0x403C90, bytes), 3);
  EXPECT_EQ(bytes, (std::array<uint8_t, 3>{0x90, 0x3C, 0x40}));
  // C0 takes one data byte, so the FF in the third place is ignored although it is above 127.
  EXPECT_EQ(UnpackShortMessage(0xFF05C0, bytes), 2) << "bytes past the length do not count";
  EXPECT_EQ(UnpackShortMessage(0x00F8, bytes), 1);
  EXPECT_EQ(UnpackShortMessage(0x403C, bytes), 0) << "no status";
  EXPECT_EQ(UnpackShortMessage(0x80BC90, bytes), 0) << "data byte above 127";
  // Here 85 is within the two bytes of C0, so the message is refused.
  EXPECT_EQ(UnpackShortMessage(0x0085C0, bytes), 0);
  EXPECT_EQ(UnpackShortMessage(0x00F0, bytes), 0) << "system exclusive";
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "text_encoding.h"

namespace {

struct Utf8Case {
  const char* bytes;
  bool valid;
};

const Utf8Case kUtf8Cases[] = {
    {"", true},
    {"plain ASCII", true},
    {"Fl\xC3\xBCgel", true},      // U+00FC
    {"\xE2\x82\xAC", true},       // U+20AC
    {"\xF0\x9F\x8E\xB9", true},   // U+1F3B9
    {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
    {"Fl\xFCgel", false},         // Latin-1 u umlaut
    {"\xC0\xAF", false},          // overlong '/'
    {"\xE0\x80\xAF", false},      // overlong '/'
    {"\xED\xA0\x80", false},      // surrogate
    {"\xF4\x90\x80\x80", false},  // above U+10FFFF
    {"\xC3", false},              // cut short
    {"\xE2\x82", false},          // cut short
    {"\x80", false},              // lone continuation
    {"\xC3\x28", false},          // bad continuation
};

TEST(TextEncoding, RecognisesUtf8) {
  for (const Utf8Case& c : kUtf8Cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(TextEncoding, Latin1BecomesUtf8) {
  EXPECT_EQ(Latin1ToUtf8("Fl\xFCgel \xA9\xFF"), "Fl\xC3\xBCgel \xC2\xA9\xC3\xBF");
  EXPECT_EQ(AsUtf8("Fl\xC3\xBCgel"), "Fl\xC3\xBCgel");
  EXPECT_EQ(AsUtf8("Fl\xFCgel"), "Fl\xC3\xBCgel");
}

}  // namespace

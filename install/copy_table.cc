// SPDX-License-Identifier: GPL-3.0-or-later
#include "copy_table.h"

#include <algorithm>
#include <cstring>

namespace {

// Builds the installer's progress text, padded to suit the longest name in kCopyTable.
constexpr size_t LongestName() {
  size_t longest = 0;
  for (const CopyStep& step : kCopyTable)
    longest = std::max(longest, std::char_traits<char>::length(step.name));
  return longest;
}

}  // namespace

std::string ProgressText(const CopyStep& step) {
  std::string text = std::string("Copy ") + step.name;
  // The longest name, libkoruplatform.so, has 18 characters, so each text is 5 + 18 + 2 = 25 long.
  text.resize(std::string("Copy ").size() + LongestName() + 2, ' ');
  return text;
}

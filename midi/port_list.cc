// SPDX-License-Identifier: GPL-3.0-or-later
#include "port_list.h"

#include <cctype>

namespace {

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

}  // namespace

int CPortList::FindPrefix(const std::string& prefix) const {
  const int count = Count();
  // Start after the first line and wrap, so the first line is examined last.
  for (int i = 1; i <= count; ++i) {
    const int line = i % count;
    if (StartsWithIgnoringCase(Text(line), prefix)) return line;
  }
  return -1;
}

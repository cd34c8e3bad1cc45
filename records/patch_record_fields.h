// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing one element of a per-filter array of the packed patch
// record through a member pointer. The 32-bit arrays lie at odd offsets, and
// a member pointer does not carry the packing, so elements are copied byte
// for byte instead of being loaded through a misaligned reference.
#pragma once

#include <cstring>
#include <type_traits>

#include "patch_record.h"

template <auto Member>
using RecordElement = std::remove_cv_t<
    std::remove_extent_t<std::remove_reference_t<decltype(std::declval<PatchRecord&>().*Member)>>>;

template <auto Member>
RecordElement<Member> ReadElement(const PatchRecord& patch, int index) {
  RecordElement<Member> value{};
  const auto* bytes = reinterpret_cast<const unsigned char*>(&(patch.*Member));
  std::memcpy(&value, bytes + size_t(index) * sizeof value, sizeof value);
  return value;
}

// The same for a member pointer chosen at run time (tables of fields).
template <typename T>
T ReadElement(const PatchRecord& patch, const T (PatchRecord::*array)[kFilters], int index) {
  T value{};
  const auto* bytes = reinterpret_cast<const unsigned char*>(&(patch.*array));
  std::memcpy(&value, bytes + size_t(index) * sizeof value, sizeof value);
  return value;
}

template <auto Member>
void WriteElement(PatchRecord& patch, int index, RecordElement<Member> value) {
  auto* bytes = reinterpret_cast<unsigned char*>(&(patch.*Member));
  std::memcpy(bytes + size_t(index) * sizeof value, &value, sizeof value);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// 128 patch records of a test's own, apart from g_patchbank.
#pragma once

#include <cstring>
#include <vector>

#include "patchbank_file.h"

class CTestBank {
 public:
  CTestBank() : m_records(kPatches) {
    for (int i = 0; i < kPatches; ++i) m_pointers[i] = &m_records[i];
  }
  const PatchPointers& Pointers() const { return m_pointers; }
  PatchRecord& operator[](int i) { return m_records[i]; }
  void InitAll() {
    for (int i = 0; i < kPatches; ++i) InitPatch(m_records[i], i);
  }
  // Fills all records with the given bytes (kPatchbankFileSize of them).
  void SetBytes(const std::vector<uint8_t>& bytes) {
    std::memcpy(m_records.data(), bytes.data(), kPatchbankFileSize);
  }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> bytes(kPatchbankFileSize);
    std::memcpy(bytes.data(), m_records.data(), kPatchbankFileSize);
    return bytes;
  }

 private:
  std::vector<PatchRecord> m_records;
  PatchPointers m_pointers{};
};

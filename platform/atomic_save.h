// Saving the profile: an atomic replacement of the whole file, which also
// creates a missing settings folder.
#pragma once

#include <string>
#include <string_view>

// Replaces or creates 'path' with 'data'; creates a missing parent folder.
// False (old file untouched) on any failure. UI thread; blocks on the file
// system. Tests make it fail with SetAtomicWriteFault (file_replace.h).
bool SaveFileAtomically(const std::string& path, std::string_view data);

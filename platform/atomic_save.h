// Atomic replacement of a small file the user keeps: the new text goes to a
// temporary file beside the target, is flushed to disk and renamed over the
// target, so a failed or interrupted save leaves the previous file intact.
#pragma once

#include <string>
#include <string_view>

// Replaces or creates 'path' with 'data'; creates a missing parent folder.
// An existing file keeps its permissions; a symbolic link keeps pointing at
// the file it names. False (old file untouched) on any failure. UI thread;
// blocks on the file system.
bool SaveFileAtomically(const std::string& path, std::string_view data);

// Test seam: while not 0, every save fails with this errno after its
// temporary file was created and half written, as if the program had been
// stopped in the middle of the save.
void SetAtomicSaveFault(int error);

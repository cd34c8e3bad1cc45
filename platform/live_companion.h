// A block that stands beside the live patch table. The table's layout is a
// fixed format and the input callback gets nothing but the table's address,
// so whatever else the callback needs of the table's owner (where the
// sounding notes went) is registered here for that table. One table per
// process has a companion.
#pragma once

// UI thread, while no input that uses the table is open (before the first
// opens, after the last closes). Null for either forgets the registration.
void SetLiveTableCompanion(const void* table, void* companion);

// Any thread; wait-free. The block registered for 'table', or null.
void* LiveTableCompanion(const void* table);

// SPDX-License-Identifier: GPL-3.0-or-later
// The two parts of the engine a patch is made live through: the live table's
// writer (slots and per-filter fields) and the sends (program changes,
// volumes, pans, panic). Callers that make a patch or an edit heard take
// these two and nothing else of the engine; a CMidiEngine converts to them.
#pragma once

class CEngineSends;
class CLiveTableWriter;

struct LivePatchParts {
  CLiveTableWriter& writer;
  CEngineSends& sends;
};

// SPDX-License-Identifier: GPL-3.0-or-later
// A seam for the tests of the real program: with KORU_MESSAGE_LOG naming a
// file, the text of every message box is appended to that file, one box a
// line (its line breaks written as \n), and the box is answered with OK at
// once, so a test that starts koru sees which boxes a start shows.
#pragma once

// Installs the log when KORU_MESSAGE_LOG is set; UI thread, before any box.
void InstallMessageLogFromEnvironment();

// SPDX-License-Identifier: GPL-3.0-or-later
// The toolbar's button images and the program icon, drawn in code so the
// program carries no image files. They are drawn at the size they are shown
// in, so they are sharp at every scale of the screen (200 % included).
#pragma once

#include <QIcon>

// The image of a toolbar command (New, Open, Save, Solo, Refresh Patch,
// Panic, Copy Filter, Paste Filter, About).
QIcon ToolbarIcon(int commandId);
// The program icon: a keyboard.
QIcon ProgramIcon();
// The image of a toolbar command drawn straight at 'size' device pixels, for
// comparing with what the icon gives.
QPixmap PaintedIconPixmap(int commandId, int size, bool disabled = false);

// The toolbar's button images and the program icon, drawn in code so the
// program carries no image files.
#pragma once

#include <QIcon>

// The image of a toolbar command (New, Open, Save, Solo, Refresh Patch,
// Panic, Copy Filter, Paste Filter, About).
QIcon ToolbarIcon(int commandId);
// The program icon: a keyboard.
QIcon ProgramIcon();

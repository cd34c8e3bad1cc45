// SPDX-License-Identifier: GPL-3.0-or-later
// koru --screenshots FOLDER: renders the main window in its typical states
// (a filter that is on, one that is off, solo), the zone map, the stage
// view, the MIDI monitor, the About box and every setup dialog into PNG
// files, without a display, played by a keyboard of its own.
#pragma once

#include <QString>

class CKoruApp;
class CMidiEngine;
class CPrivateProfile;

// For the pictures: a loopback MIDI system with a keyboard and two sound
// modules, saved in the profile as the opened ports. Before the engine is
// made.
void UseScreenshotDevices(CPrivateProfile& profile);

// Writes the PNGs; false when the folder cannot be written.
bool RenderScreenshots(CKoruApp& app, CMidiEngine& engine, const QString& folder);

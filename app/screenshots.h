// koru --screenshots FOLDER: renders the main window in its typical states
// (a filter that is on, one that is off, solo), the About box and every
// setup dialog into PNG files, without a display.
#pragma once

#include <QString>

class CKoruApp;
class CMidiEngine;

// Writes the PNGs; false when the folder cannot be written.
bool RenderScreenshots(CKoruApp& app, CMidiEngine& engine, const QString& folder);

// The look of every window: dialogs and the editor form are drawn on light
// grey (192, 192, 192) with black text.
#pragma once

class QApplication;

void ApplyDialogColours(QApplication& app);

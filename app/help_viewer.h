// Help > KORU Help (F1): the program's HTML help, opened with the desktop's
// viewer.
#pragma once

#include <QString>

class QWidget;

// The help file beside the program (koru.html, or KORU.HLP as installed);
// empty when there is none.
QString HelpFilePath();
// Opens the help; tells the user when it cannot.
void OpenHelp(QWidget* parent);

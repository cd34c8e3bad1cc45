// SPDX-License-Identifier: GPL-3.0-or-later
// The program icon: a small keyboard, drawn so the installer needs no image
// files of its own.
#pragma once

#include <QIcon>
#include <QPixmap>

QPixmap KoruIconPixmap(int size);
QIcon KoruIcon();

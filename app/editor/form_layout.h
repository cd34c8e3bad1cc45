// SPDX-License-Identifier: GPL-3.0-or-later
// The filter editor's controls, made and laid out from one table (the patch
// group along the top, the filter buttons along the left, the lists of the
// filter in two columns, the controller groups stacked at the right). Each
// control's object name is made from its resource id ("id221"). UI thread.
#pragma once

class QWidget;

// Makes every control of the form on 'form', lays them out and sets the
// tab order in reading order.
void BuildFilterForm(QWidget* form);
// The control of 'form' with the resource id, or null.
QWidget* FormControl(const QWidget* form, int id);

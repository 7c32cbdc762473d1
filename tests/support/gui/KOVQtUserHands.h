#pragma once

// What a person does with the widgets, sent as real mouse and key events through QTest: click
// into a field, select what is there, type and press Return; grab a slider's thumb and drag it;
// open a drop-down and click a line; tick a box; press a button; press Escape.

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QSlider>
#include <QWidget>

#include <string>

namespace KOVQtUserHands {

// Return confirms the entry unless iConfirm is false.
void TypeInto(QLineEdit* iEdit, const std::string& iText, bool iConfirm = true);
// Where the slider's thumb is now, in the slider's own coordinates.
QPoint ThumbCentre(QSlider* iSlider);
// Drags the thumb past the track's end (iToMaximum) or its start.
void DragToEnd(QSlider* iSlider, bool iToMaximum);
// Drags the thumb to the track position iPosition (of the slider's own range).
void DragTo(QSlider* iSlider, int iPosition);
void PageUp(QSlider* iSlider);
void Choose(QComboBox* iCombo, int iLine);
void Click(QAbstractButton* iButton);
void PressEscape(QWidget* iWindow);
// Opens the menu bar's menu iMenu and clicks its entry iEntry (an action's object name).
void ChooseMenuEntry(QMenuBar* iBar, const QString& iMenu, const QString& iEntry);

} // namespace KOVQtUserHands

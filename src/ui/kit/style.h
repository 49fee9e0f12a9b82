#pragma once
// The application's one look: the font and the single style sheet of the main window.
#include <QString>

class QWidget;

// The whole style sheet; it styles widget kinds and object names only.
QString style_sheet();
// Sets the application font and gives the window (and so every child and dialog made with it
// as parent) the style sheet.
void apply_style(QWidget* window);

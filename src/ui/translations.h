#pragma once
class QCoreApplication;

// Loads Qt's own Russian texts (standard buttons, calendar, file dialogs) when they are installed.
void install_russian_translations(QCoreApplication& app);

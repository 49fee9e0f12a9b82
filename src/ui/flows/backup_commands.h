#pragma once
// Saving all data to a portable backup file, loading a backup of any kind the program reads,
// and merging the web edition's file: short dialogues of prompts around one store operation
// each. After a restore or import the context announces that the data were replaced.
#include <QString>
#include "exchange/universal_backup.h"

class AppContext;
class Navigator;
class QWidget;

void create_backup(QWidget* parent, AppContext& context);
void restore_backup(QWidget* parent, AppContext& context, Navigator& navigator);
void restore_web_json(QWidget* parent, AppContext& context, Navigator& navigator,
                      const QString& path);

#pragma once
// Which of a client's jobs go into one paper: a checkable list, newest first.
#include <QDialog>
#include <QList>

#include "storage/row.h"

class QListWidget;
class QPushButton;

class PaperJobsDialog : public QDialog {
    Q_OBJECT
public:
    // jobs: rows as Storage::jobs gives them (newest first).
    PaperJobsDialog(QWidget* parent, const Rows& jobs);

    QList<long long> checked_jobs() const;

    QListWidget* jobs_list = nullptr;
    QPushButton* next_button = nullptr;
};

#pragma once
// One expense line of a stored job: category, amount in roubles and kopecks, comment.
#include <QDialog>
#include <QString>
#include <optional>

#include "storage/row.h"

class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class NoWheelComboBox;
class Storage;

struct ExpenseValues {
    std::optional<long long> category_id;
    long long amount_kopecks = 0;
    QString comment;
};

class ExpenseDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int MIN_WIDTH = 420;

    ExpenseDialog(QWidget* parent, Storage& storage, const OptRow& expense = std::nullopt);

    // Category id (absent when no category is listed), amount in kopecks, trimmed comment.
    ExpenseValues values() const;

    NoWheelComboBox* category_combo = nullptr;
    QDoubleSpinBox* amount_spin = nullptr;
    QLineEdit* comment_edit = nullptr;
    QPushButton* save_button = nullptr;
    QPushButton* cancel_button = nullptr;
};

// A push button that carries its style-sheet name from the start: a button box polishes the
// buttons it takes, and a name given afterwards would not change their look.
QPushButton* named_button(const QString& text, const QString& object_name);


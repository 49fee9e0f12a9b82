#pragma once
// Runs a user action of a page so that no exception leaves a Qt slot: a failure is logged
// ("<what> failed: error=...") and shown in a critical box with the error's own text.
#include <QString>
#include <exception>
#include <utility>

#include "app/log.h"
#include "ui/kit/prompt.h"

template <class Action>
bool run_page_action(QWidget* parent, const QString& what, Action&& action) {
    try {
        std::forward<Action>(action)();
        return true;
    } catch (const std::exception& e) {
        const QString text = QString::fromStdString(e.what());
        diagnostic_log(what + QStringLiteral(" failed: error=") + text);
        prompt::critical(parent, text);
        return false;
    }
}

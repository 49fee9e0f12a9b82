#pragma once
#include <QString>
#include <stdexcept>

// A failure of the store, carrying the Russian text the user is shown.
class StorageError : public std::runtime_error {
public:
    explicit StorageError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

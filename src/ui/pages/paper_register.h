#pragma once
// The client card's register of issued papers: kind, number, date, total and a mark for a voided
// one, each with "Открыть" and "Аннулировать". It follows every change of the data itself.
#include <QWidget>
#include <optional>

class AppContext;
class QVBoxLayout;

class PaperRegister : public QWidget {
    Q_OBJECT
public:
    PaperRegister(AppContext& context, QWidget* parent = nullptr);

    // Shows this client's papers (none: an empty register).
    void show_client(std::optional<long long> client_id);
    void refill();

private:
    AppContext& context_;
    std::optional<long long> client_id_;
    QVBoxLayout* rows_ = nullptr;
};

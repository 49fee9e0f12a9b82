#include "ui/pages/clients_page.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "app/log.h"
#include "ui/main_window.h"

ClientsPage::ClientsPage(MainWindow& window) : PageWidget(window) {
    back_to_calls = new QPushButton(QStringLiteral("Назад к обзвону"));
    back_to_calls->hide();
    layout = MainWindow::page(this, QStringLiteral("Клиенты"), {{back_to_calls, 0}});
    layout->addStretch(1);
}

void ClientsPage::refresh_clients() {}

void ClientsPage::load_client(long long) {}

bool ClientsPage::save_client(bool) {
    diagnostic_log(QStringLiteral("Client save skipped: the client card is not built"));
    return false;
}

#include "ui/pages/money_page.h"

#include <QVBoxLayout>

#include "ui/main_window.h"

MoneyPage::MoneyPage(MainWindow& window) : PageWidget(window) {
    layout = MainWindow::page(this, QStringLiteral("Доходы и расходы"));
    layout->addStretch(1);
}

void MoneyPage::refresh_money() {}

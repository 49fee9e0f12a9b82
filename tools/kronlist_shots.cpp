// kronlist-shots OUTDIR
// Starts the real main window over the data folder named by LOCALAPPDATA, shows every page in
// turn at 1280 x 820 and saves one PNG per shot into OUTDIR. Run it offscreen
// (QT_QPA_PLATFORM=offscreen) or under xvfb-run.
//
// To add a shot, append to shots(): a file name and a function that puts the window in the
// state to show and returns the widget to picture (the window itself, or a dialog it opened
// without exec(); the tool closes a dialog after taking it), or nullptr when the data folder
// holds nothing to show (the shot is skipped).
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextStream>
#include <functional>
#include <memory>

#include "app/paths.h"
#include "editors/job_dialog.h"
#include "storage/storage.h"
#include "ui/dialogs/print_export_dialog.h"
#include "ui/main_window.h"
#include "ui/pages/client_card.h"
#include "ui/pages/clients_page.h"
#include "ui/translations.h"

namespace {

struct Shot {
    QString name;
    std::function<QWidget*(MainWindow&)> show;
};

QWidget* show_page(MainWindow& window, int row) {
    window.nav->setCurrentRow(row);
    return &window;
}

QWidget* show_job_dialog(MainWindow& window, std::optional<long long> job_id) {
    window.nav->setCurrentRow(MainWindow::JOBS);
    auto* dialog =
        new JobDialog(&window, window.storage(), job_id, window.clients_page->selected_client_id);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

// Two site photos drawn here, added to the first demo client with jobs; the card is scrolled
// down to its job history and photo grid.
QWidget* show_client_photos(MainWindow& window) {
    Storage& store = window.storage();
    const Rows jobs = store.jobs();
    if (jobs.isEmpty()) return show_page(window, MainWindow::CLIENTS);
    const long long client = jobs.first().integer(QStringLiteral("client_id"));
    if (store.photos(client).isEmpty()) {
        const QString folder = QDir(app_paths().DATA_ROOT).filePath(QStringLiteral("shot_sources"));
        QDir().mkpath(folder);
        const QList<QPair<QString, QColor>> pictures = {
            {"Яблоня до обрезки.jpg", QColor(0x4f, 0x8a, 0x4a)},
            {"Туи вдоль забора.png", QColor(0x2f, 0x6b, 0x52)}};
        for (const auto& [name, colour] : pictures) {
            QImage image(1200, 800, QImage::Format_RGB32);
            image.fill(QColor(0xcf, 0xe6, 0xf5));
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillRect(0, 560, 1200, 240, QColor(0x8d, 0xb8, 0x6b));
            painter.setBrush(QColor(0x6b, 0x4a, 0x2b));
            painter.setPen(Qt::NoPen);
            painter.drawRect(560, 380, 80, 260);
            painter.setBrush(colour);
            painter.drawEllipse(QPoint(600, 330), 260, 210);
            painter.end();
            const QString path = QDir(folder).filePath(name);
            image.save(path);
            store.add_photo(client, path);
        }
    }
    window.open_today_client_id(client);
    QApplication::processEvents();
    // Rebuilt once laid out, so the grid takes its real width for its columns.
    window.clients_page->card()->refresh_photos();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    QScrollBar* bar = window.clients_page->card()->verticalScrollBar();
    bar->setValue(bar->maximum());
    return &window;
}

QList<Shot> shots() {
    QList<Shot> list;
    const char* const pages[] = {"today", "clients", "calendar", "jobs",
                                 "calls", "money",   "reports",  "settings"};
    for (int row = 0; row < 8; ++row)
        list << Shot{QStringLiteral("%1_%2").arg(row + 1, 2, 10, QLatin1Char('0')).arg(pages[row]),
                     [row](MainWindow& w) { return show_page(w, row); }};
    list << Shot{QStringLiteral("09_job_new"),
                 [](MainWindow& w) { return show_job_dialog(w, std::nullopt); }};
    // A stored job with two expense lines or more: the expense box with its lines.
    list << Shot{QStringLiteral("10_job_stored"), [](MainWindow& w) -> QWidget* {
                     for (const Row& job : w.storage().jobs())
                         if (w.storage().work_expenses(job.integer("id")).size() >= 2)
                             return show_job_dialog(w, job.integer("id"));
                     return nullptr;
                 }};
    list << Shot{QStringLiteral("11_client_card_photos"), show_client_photos};
    // The document builder over the reports page, on two documents of different width.
    const QList<QPair<QString, QString>> documents = {{"12_builder_clients", "Список клиентов"},
                                                      {"13_builder_money", "Доходы и расходы"}};
    for (const auto& [name, document] : documents)
        list << Shot{name, [document](MainWindow& w) -> QWidget* {
                         w.nav->setCurrentRow(MainWindow::REPORTS);
                         const QDate today = QDate::currentDate();
                         auto* dialog = new PrintExportDialog(&w, w.storage(),
                                                              QDate(today.year(), 1, 1), today);
                         dialog->setAttribute(Qt::WA_DeleteOnClose);
                         dialog->doc_type->setCurrentText(document);
                         dialog->show();
                         return dialog;
                     }};
    return list;
}

void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    install_russian_translations(app);
    QTextStream err(stderr);
    if (argc < 2 || argc > 3) {
        err << "usage: kronlist-shots OUTDIR [WIDTHxHEIGHT]\n";
        return 1;
    }
    QSize size(1280, 820);
    if (argc == 3) {
        const QStringList parts = QString::fromLatin1(argv[2]).split(QLatin1Char('x'));
        if (parts.size() == 2) size = QSize(parts[0].toInt(), parts[1].toInt());
    }
    const QString out_dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out_dir)) {
        err << "cannot create " << out_dir << "\n";
        return 1;
    }
    init_paths();
    prepare_database_location();
    const QString icon = brand_asset_path(BRAND_ICON_FILE);
    if (QFileInfo::exists(icon)) app.setWindowIcon(QIcon(icon));

    MainWindow window;
    window.resize(size);
    window.show();
    settle();
    int failed = 0;
    for (const Shot& shot : shots()) {
        QWidget* target = shot.show(window);
        if (!target) {
            err << "skipped " << shot.name << ": nothing to show in this data folder\n";
            continue;
        }
        settle();
        const QString path = QDir(out_dir).filePath(shot.name + QStringLiteral(".png"));
        if (target->grab().save(path)) {
            err << path << "\n";
        } else {
            err << "cannot save " << path << "\n";
            ++failed;
        }
        if (target != &window) target->close();
    }
    return failed ? 2 : 0;
}

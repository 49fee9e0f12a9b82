// The photo block of the client card: grid of thumbnails, viewer, deletion and adding.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "app/log.h"
#include "editors/fit_window.h"
#include "storage/storage.h"
#include "ui/kit/builders.h"
#include "ui/kit/page_action.h"
#include "ui/kit/prompt.h"
#include "ui/pages/card_frame.h"
#include "ui/pages/client_card.h"

namespace {
// The file opens, but no picture reader takes it.
bool not_a_picture(const QString& file) {
    // Only the two format errors count as "not a picture"; any other failure, such as a file that
    // cannot be opened, gives false, so add_photos passes that file on to the copy, which reports
    // it.
    QImageReader reader(file);
    if (reader.canRead()) return false;
    return reader.error() == QImageReader::UnsupportedFormatError ||
           reader.error() == QImageReader::InvalidDataError;
}
}  // namespace

// A width of 0 or less fails both tests and gives 3. For example, 559 gives 1, 560 and 700 give 2,
// and 820 gives 3.
int ClientCard::photo_columns_for_width(int width) {
    if (width > 0 && width < 560) return 1;
    if (width > 0 && width < 820) return 2;
    return 3;
}

int ClientCard::photo_columns() const {
    // This is the grid widget's current width, which is 0 before it is laid out, so the grid then
    // gets 3 columns.
    return photo_columns_for_width(photo_grid_widget_->width());
}

void ClientCard::refresh_photos() {
    // The grid is rebuilt from scratch each time. With no client, the empty Rows lead straight to
    // the empty label.
    clear_layout(photo_grid_);
    const Rows photos = client_id_ ? storage().photos(*client_id_) : Rows();
    // Taken now only: a later resize does not rearrange the grid.
    const int columns = photo_columns();
    for (int i = 0; i < photos.size(); ++i)
        photo_grid_->addWidget(photo_thumb(photos[i]), i / columns, i % columns);
    // The label spans every column, so it keeps the grid's full width.
    if (photos.isEmpty()) photo_grid_->addWidget(empty_today_label(), 0, 0, 1, columns);
}

QWidget* ClientCard::photo_thumb(const Row& photo) {
    Storage& store = storage();
    const QString stored = photo.text(QStringLiteral("file_path"));
    // The viewer needs the resolved file path, while the thumbnail is looked up by the stored
    // value.
    const QString full_path = store.photo_path(stored);
    const long long id = photo.integer(QStringLiteral("id"));

    auto* card = new CardFrame;
    card->setObjectName(QStringLiteral("photoThumb"));
    card->setFixedWidth(238);
    auto* box = new QVBoxLayout(card);
    box->setContentsMargins(8, 8, 8, 8);
    box->setSpacing(7);

    auto* image = new QLabel;
    image->setObjectName(QStringLiteral("photoImage"));
    image->setFixedSize(220, 140);
    image->setAlignment(Qt::AlignCenter);
    const QPixmap picture(store.thumbnail_for(stored));
    // If there is no thumbnail, the tile shows the word "Фото" in place of a picture.
    if (picture.isNull())
        image->setText(QStringLiteral("Фото"));
    else
        image->setPixmap(picture.scaled(220, 140, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    box->addWidget(image);

    QString caption = photo.text(QStringLiteral("caption"));
    // A photo without a caption is labelled with the stored file's name.
    if (caption.isEmpty()) caption = QFileInfo(stored).fileName();
    auto* name = new QLabel(caption);
    // Plain text makes a caption show exactly as typed, never as markup.
    name->setTextFormat(Qt::PlainText);
    name->setObjectName(QStringLiteral("muted"));
    name->setWordWrap(true);
    name->setMaximumWidth(220);
    box->addWidget(name);

    auto* buttons = new QHBoxLayout;
    auto* view = new QPushButton(QStringLiteral("Просмотреть"));
    auto* remove = new QPushButton(QStringLiteral("Удалить"));
    for (QPushButton* b : {view, remove}) {
        b->setObjectName(QStringLiteral("smallButton"));
        buttons->addWidget(b);
    }
    box->addLayout(buttons);

    // The path and id are captured by value because the Row reference is gone once photo_thumb
    // returns.
    connect(view, &QPushButton::clicked, this, [this, full_path] { view_photo(full_path); });
    connect(card, &CardFrame::double_clicked, this, [this, full_path] { view_photo(full_path); });
    connect(remove, &QPushButton::clicked, this, [this, id] {
        run_page_action(this, QStringLiteral("Photo delete"), [&] { delete_photo(id); });
    });
    return card;
}

QDialog* ClientCard::make_photo_viewer(const QString& path) {
    const QPixmap picture(path);
    // If the file does not load as a picture, nothing is built; view_photo turns this into a
    // warning.
    if (picture.isNull()) return nullptr;
    auto* dialog = new QDialog(this);
    dialog->setWindowTitle(QFileInfo(path).fileName());

    // If neither screen is known, the viewer keeps 860 × 580.
    QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    int width = 860;
    int height = 580;
    if (screen) {
        const QRect available = screen->availableGeometry();
        // For example, an available area of 1366 × 768 gives min(860, 983) = 860 and min(580, 522)
        // = 522.
        width = std::min(860, int(available.width() * 0.72));
        height = std::min(580, int(available.height() * 0.68));
    }

    auto* layout = new QVBoxLayout(dialog);
    auto* image = new QLabel;
    image->setAlignment(Qt::AlignCenter);
    // The picture is scaled to fit inside that box with its proportions kept.
    image->setPixmap(picture.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    layout->addWidget(image, 1);
    auto* close = new QPushButton(QStringLiteral("Закрыть"));
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    // The window asks for the picture's box plus 56 px in width and 120 px in height.
    fit_window_to_screen(dialog, width + 56, height + 120, 520, 420, 80, 0.88);
    return dialog;
}

void ClientCard::view_photo(const QString& path) {
    QDialog* dialog = make_photo_viewer(path);
    if (!dialog) {
        prompt::warning(this, QStringLiteral("Не удалось открыть фотографию."));
        return;
    }
    // The viewer is modal. It is deleted afterwards because, being a child of the card, it would
    // otherwise live as long as the card does.
    dialog->exec();
    delete dialog;
}

void ClientCard::delete_photo(long long photo_id) {
    // A declined question leaves both the photo and the grid untouched.
    if (!prompt::question(this, QStringLiteral("Удалить фотографию?"))) return;
    storage().delete_photo(photo_id);
    refresh_photos();
}

void ClientCard::add_photos() {
    // Photos need a client id to be stored under.
    if (!client_id_) {
        prompt::warning(this, QStringLiteral("Сначала выберите клиента."));
        return;
    }
    const QStringList files = prompt::open_files(
        this, QStringLiteral("Выберите фотографии участка"), QDir::homePath(),
        QStringLiteral("Изображения (*.png *.jpg *.jpeg *.webp *.bmp);;Все файлы (*.*)"));
    // Cancelling the file dialog yields an empty list, and nothing happens.
    if (files.isEmpty()) return;
    // The id is taken once, so every file of this pick goes to the same client.
    const long long client_id = *client_id_;
    // The same refresh is used after a failed copy and at the end.
    const auto refresh = [&] {
        run_page_action(this, QStringLiteral("Photo refresh"), [&] { refresh_photos(); });
    };
    // A file the picture readers cannot read would only ever show "Фото": refuse it. A file
    // that cannot be opened at all goes on to the copy, which reports it.
    QStringList refused;
    for (const QString& file : files) {
        // Refused files are skipped and collected, to be listed in one warning after the others
        // are added.
        if (not_a_picture(file)) {
            refused << QStringLiteral("Файл не является изображением: ") +
                           QFileInfo(file).fileName();
            continue;
        }
        try {
            storage().add_photo(client_id, file);
        } catch (const std::exception& e) {
            // Files added before this one stay added, and are shown.
            refresh();
            const QString text = QString::fromStdString(e.what());
            diagnostic_log(QStringLiteral("Photo save exception: client_id=%1; error=%2")
                               .arg(client_id)
                               .arg(text));
            prompt::critical(this,
                             QStringLiteral("Не удалось сохранить фотографию «") +
                                 QFileInfo(file).fileName() +
                                 QStringLiteral("».\n\nПроверьте, что файл открывается, а на "
                                                "диске есть свободное место, и добавьте его "
                                                "снова."),
                             APP_NAME, text);
            // The first failed copy stops the loop: later files are not tried, and the refused
            // ones are not reported.
            return;
        }
    }
    refresh();
    // The refused files are listed one per line, after the grid shows the added photos.
    if (!refused.isEmpty()) prompt::warning(this, refused.join(QLatin1Char('\n')));
}

#pragma once
#include <QScrollArea>
#include <optional>
#include <vector>

#include "storage/row.h"
#include "storage/storage.h"

class AppContext;
class Navigator;
class QDialog;
class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class NoWheelComboBox;
class PaperRegister;

// The card of one client on "Клиенты": contact data, note, trees, job history, issued papers and
// photos, edited in place. It remembers which client its fields came from, so a save writes
// them onto that client and no other, and whether they hold edits not yet saved.
//
// The page owns the selection and the unsaved-changes question: the card's save, archive,
// restore, delete and add-job buttons only ask the page (the *_requested signals), which guards
// the selection and then calls the card's operation.
class ClientCard : public QScrollArea {
    Q_OBJECT
public:
    ClientCard(AppContext& context, Navigator& navigator, QWidget* parent = nullptr);

    // Fills the card from the database; false (the card unchanged) when the client no longer
    // exists. Emits loaded.
    bool load(long long client_id);
    // The client whose fields the card holds; none before the first load, after the data were
    // replaced, and once its client was archived, restored or deleted from here.
    std::optional<long long> client_id() const { return client_id_; }
    // The fields were edited since they were loaded or saved.
    bool is_dirty() const { return dirty_; }
    // The fields as a client row to store (empty name: "Без имени"; one phone field for both
    // numbers).
    Fields values() const;

    // Writes the fields onto the card's client; true on success. A failure is shown and the
    // edits stay.
    bool save(bool show_message);
    // Shows a failed save (the error's own text after the Russian one) and logs it.
    void show_save_failure(long long client_id, const std::exception& error);
    // "Не сохранять": the fields show the stored client again (a read that fails is logged;
    // the edits are dropped all the same). True when the card was loaded afresh.
    bool drop_edits();
    // Rebuilds the job history and the papers, which hold no edits, from the database.
    void refresh_history();
    // The card's own actions on its client, each asking its question first; on success the
    // card lets go of the client (moved_out) and the change is announced.
    void archive();
    void restore();
    void delete_for_good();
    // The name selected, ready to be typed over.
    void focus_name();

    // Photos of the card's client.
    void refresh_photos();
    // Columns for a photo area of that width: 1 below 560 px, 2 below 820 px, else 3; a
    // width of 0 (not laid out yet) gives 3.
    static int photo_columns_for_width(int width);
    int photo_columns() const;
    // The viewer of a photo, not yet shown; nullptr when the file is not a picture.
    QDialog* make_photo_viewer(const QString& path);

    // For the window's tool tips and for tests.
    QPushButton* save_button() const { return save_button_; }
    QPushButton* archive_button() const { return archive_button_; }
    QPushButton* restore_button() const { return restore_button_; }
    QPushButton* delete_button() const { return delete_button_; }
    QPushButton* add_job_button() const { return add_job_button_; }
    QPushButton* add_photos_button() const { return add_photos_button_; }
    QVBoxLayout* job_history() const { return jobs_layout_; }
    QGridLayout* photo_grid() const { return photo_grid_; }

Q_SIGNALS:
    void loaded(long long client_id);
    // The card's client left the list it was shown in (archived, restored or deleted); sent
    // before the change is announced.
    void moved_out(long long client_id);
    void save_requested();
    void archive_requested();
    void restore_requested();
    void delete_requested();
    void add_job_requested();

private:
    void build();
    void mark_dirty();
    void show_archived(bool archived);
    void fill_job_history(long long client_id);
    QWidget* job_card(const Row& job);
    void let_go(long long client_id);
    QWidget* photo_thumb(const Row& photo);
    void view_photo(const QString& path);
    void delete_photo(long long photo_id);
    void add_photos();
    Storage& storage();

    AppContext& context_;
    Navigator& navigator_;
    std::optional<long long> client_id_;
    bool dirty_ = false;
    // Set while the fields are filled from the database: their change signals are no edits.
    bool loading_ = false;

    QPushButton* save_button_ = nullptr;
    QPushButton* archive_button_ = nullptr;
    QPushButton* restore_button_ = nullptr;
    QPushButton* delete_button_ = nullptr;
    QPushButton* add_job_button_ = nullptr;
    QPushButton* paper_button_ = nullptr;  // one paper for several jobs of the client
    QPushButton* add_photos_button_ = nullptr;
    PaperRegister* paper_register_ = nullptr;  // the client's issued papers
    QLineEdit* name_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* town_ = nullptr;
    NoWheelComboBox* contact_ = nullptr;
    QLineEdit* contact_details_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    QPlainTextEdit* trees_ = nullptr;
    QVBoxLayout* jobs_layout_ = nullptr;
    // What each card of the job history shows, in order (see fill_job_history).
    std::vector<QString> shown_job_faces_;
    QWidget* photo_grid_widget_ = nullptr;
    QGridLayout* photo_grid_ = nullptr;
};

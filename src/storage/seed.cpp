// Demo data for a database without any client.
#include "app/clock.h"
#include "app/values.h"
#include "storage/portable_model.h"
#include "storage/sql.h"
#include "storage/storage.h"

void Storage::seed() {
    // Archived clients count: only a database that never had a client left gets demo data.
    if (sql_scalar(conn, "SELECT COUNT(*) FROM clients").toLongLong() > 0) return;
    const QDate today = clock_::today();
    auto day = [&today](int offset) { return iso_from_qdate(today.addDays(offset)); };

    const long long first = add_client({
        {"name", "Ольга Смирнова"},
        {"phone", "+7 911 000-00-01"},
        {"town", "Гатчина"},
        {"address", "ул. Садовая, 12"},
        {"contact_method", "WhatsApp"},
        {"next_contact", day(7)},
        {"note", "Узкий въезд, машину оставлять возле ворот."},
        {"trees", "Две яблони, старая груша, пять туй"},
        {"tree_count", "8"},
        {"height", "до 5 м"},
        {"site_access", "Въезд только легковой машиной"},
    });
    const long long second = add_client({
        {"name", "Игорь Соколов"},
        {"phone", "+7 921 000-00-02"},
        {"town", "Павловск"},
        {"address", "СНТ Березка, участок 48"},
        {"contact_method", "Звонок"},
        {"next_contact", day(-2)},
        {"note", "Есть собака, перед приездом обязательно звонить."},
        {"trees", "Сосна, березы, яблоня"},
        {"tree_count", "5"},
        {"height", "до 12 м"},
        {"site_access", "Можно подъехать к участку"},
    });
    add_job({
        {"client_id", first},
        {"job_date", day(0)},
        {"status", "Подтверждено"},
        {"season", "Лето"},
        {"work_type", "Стрижка туй"},
        {"details", "Повторная стрижка туй вдоль забора"},
        {"price", 15000},
        {"paid", 0},
        {"expenses", 0},
        {"payment_method", "Не оплачено"},
        {"next_contact", day(14)},
    });
    add_job({
        {"client_id", second},
        {"job_date", day(4)},
        {"status", "Запланировано"},
        {"season", "Лето"},
        {"work_type", "Удаление сухих ветвей"},
        {"details", "Осмотреть сосну и убрать сухие ветви"},
        {"price", 9000},
        {"paid", 0},
        {"expenses", 0},
        {"payment_method", "Не оплачено"},
    });
    // The demo rows are complete as written; the fill's marks move past them now, so the next
    // start finds nothing new and changes nothing.
    portable_model::migrate(conn);
}

/*
 * Builds a JSON export of clients and jobs from a std::mt19937 seeded with seed, so the same
 * arguments give the same bytes. Most fields are written in one of several shapes chosen at
 * random: ids as numbers or strings, camelCase or snake_case keys, three date layouts, prices as
 * numbers or typed text, and null or empty strings. Returns the counts and the text size, and
 * throws when the file cannot be written.
 */
#include "bench/web_export_gen.h"

#include <QFile>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>

using nlohmann::json;

namespace {
const char* const FIRST[] = {"Анна",    "Борис", "Вера",  "Глеб",   "Дарья",
                             "Евгений", "Жанна", "Игорь", "Ксения", "Лев"};
const char* const LAST[] = {"Петров", "Орлов",   "Смирнов", "Кузнецов", "Волков",
                            "Зайцев", "Лебедев", "Соколов", "Морозов",  "Новиков"};
const char* const TOWNS[] = {"Гатчина", "Луга", "Пушкин", "Всеволожск", "Кировск"};
const char* const TYPES[] = {"Санитарная обрезка", "Кронирование",        "Удаление дерева",
                             "Стрижка туй",        "Обследование дерева", "Посадка",
                             "Уход за газоном"};
const char* const STATUSES[] = {"Запланировано", "Выполнено", "Отменено"};
}  // namespace

WebExportCounts write_web_export(const QString& path, int clients, int jobs, unsigned seed) {
    std::mt19937 rng(seed);
    // pick(n) yields 0 to n - 1. So pick(2) ? a : b picks each side about half the time, and
    // pick(4) ? a : b takes b about one time in four. All draws come from one generator in a fixed
    // order, so adding a draw changes every value after it.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    json data = {{"version", 3}, {"exportedAt", "2025-06-01T12:00:00Z"}};
    json& types = data["workTypes"] = json::array();
    for (const char* t : TYPES) types.push_back(pick(2) ? json{{"name", t}} : json(t));

    json& cs = data["clients"] = json::array();
    for (int i = 0; i < clients; ++i) {
        json c;
        // Every fiftieth client repeats an earlier one under a new identifier.
        const int person = i % 50 == 49 ? i - 17 : i;
        c["id"] = pick(2) ? json(i + 1) : json(std::to_string(i + 1));
        c["name"] = std::string(FIRST[person % 10]) + " " + LAST[(person / 10) % 10] + " " +
                    std::to_string(person);
        c["phone"] = "+7 9" + std::to_string(100000000 + person * 7919 % 899999999);
        c["phone2"] = person % 7 == 0 ? json(nullptr) : json("");
        c["town"] = TOWNS[person % 5];
        c["address"] = "ул. Садовая, " + std::to_string(person % 120 + 1);
        c[pick(4) ? "contactMethod" : "contact_method"] = person % 3 ? "Звонок" : "WhatsApp";
        if (person % 4 == 0) c["nextContact"] = "0" + std::to_string(person % 9 + 1) + ".09.2025";
        c["note"] = person % 5 ? json("") : json(nullptr);
        c["trees"] = "берёза, липа";
        c["treeCount"] = person % 12;
        c["height"] = "до 15 м";
        c["siteAccess"] = person % 2 ? "калитка" : "";
        cs.push_back(std::move(c));
    }

    json& js = data["jobs"] = json::array();
    for (int i = 0; i < jobs; ++i) {
        json j;
        // Drawn ids run from 1 to clients, matching the client ids i + 1 written above.
        const int client = pick(clients) + 1;
        j[pick(3) ? "clientId" : "client_id"] =
            pick(2) ? json(client) : json(std::to_string(client));
        // Days stop at 28, so every month gives a real date.
        const int day = pick(28) + 1, month = pick(12) + 1, year = 2022 + pick(4);
        char date[16];
        // Cases 0 and 1 give dd.mm.yyyy and unpadded yyyy/m/d. The remaining two of four values
        // give ISO dates, so about half the dates are ISO.
        switch (pick(4)) {
            case 0:
                std::snprintf(date, sizeof date, "%02d.%02d.%04d", day, month, year);
                break;
            case 1:
                std::snprintf(date, sizeof date, "%04d/%d/%d", year, month, day);
                break;
            default:
                std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
        }
        j["date"] = pick(40) ? json(date) : json(nullptr);
        j["status"] = STATUSES[pick(3)];
        j["season"] = "Лето";
        j["type"] = TYPES[pick(7)];
        j["repeat"] = "Однократно";
        j["details"] = "Работа " + std::to_string(i % 997);
        // Prices are multiples of 250 from 250 to 100 000. Grouping pads the thousands remainder
        // through 1000 + remainder, so 12 500 becomes "12 500,00" and 1 000 becomes "1 000,00".
        const int price = (pick(400) + 1) * 250;
        // Half of the prices as typed: "12 500,00".
        const std::string grouped = price >= 1000
                                        ? std::to_string(price / 1000) + " " +
                                              std::to_string(1000 + price % 1000).substr(1) + ",00"
                                        : std::to_string(price) + ",00";
        j["price"] = pick(2) ? json(grouped) : json(price);
        j["paid"] = pick(3) ? json(price) : json(0);
        j["expenses"] = pick(4) ? json(0) : json(std::to_string(pick(3000)));
        j["payment"] = pick(2) ? "Наличные" : "Перевод";
        if (pick(5) == 0) j["nextContact"] = "2025-" + std::to_string(10 + pick(3)) + "-15";
        j["comment"] = pick(10) ? json("") : json("перезвонить");
        js.push_back(std::move(j));
    }

    // The whole text is built in memory and written in one call; a short write counts as failure.
    const std::string text = data.dump();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()))
        throw std::runtime_error("cannot write " + path.toStdString());
    return {clients, jobs, static_cast<long long>(text.size())};
}

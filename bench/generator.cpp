// The data generator: plausible clients of an arborist in the Leningrad region, five years of
// jobs, expense lines, call outcomes and site photos. Every random choice comes from one
// mt19937_64 with a fixed seed per size and our own range arithmetic (no std distributions,
// whose results differ between standard libraries), so a size gives the same rows every time
// on the same day.
#include "bench/generator.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

#include "app/clock.h"
#include "app/paths.h"
#include "app/values.h"
#include "storage/portable_model.h"
#include "storage/sql.h"
#include "storage/storage.h"

namespace {

class Rand {
public:
    // The seed alone fixes the stream. Two Rand objects built with the same seed return identical
    // draws in the same order.
    explicit Rand(std::uint64_t seed) : g_(seed) {}
    // Returns raw 64-bit output. uuid builds on it directly, and every other helper here calls g_
    // itself.
    std::uint64_t next() { return g_(); }
    // Maps a draw to 0..n-1 by taking the remainder. For n of zero or less it returns 0 without
    // drawing, so an empty range consumes no random number.
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(g_() % static_cast<std::uint64_t>(n)); }
    // Both ends are included. between(1, 4) becomes 1 + below(4), giving 1 to 4. The caller must
    // keep lo <= hi.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // Keeps the top 53 bits of a draw and scales them by the constant, giving a double in [0, 1)
    // that never reaches 1.
    double unit() { return static_cast<double>(g_() >> 11) * (1.0 / 9007199254740992.0); }
    // True with probability p. chance(0) is never true and chance(1) is always true, because
    // unit() < 1.
    bool chance(double p) { return unit() < p; }
    // Uniform choice from the list. It relies on the list being non-empty: below(0) yields 0, and
    // at(0) on an empty list is out of range.
    QString pick(const QStringList& list) { return list.at(below(static_cast<int>(list.size()))); }
    // Index by integer weights.
    int weighted(std::initializer_list<int> weights) {
        // Sums the weights so a single draw can be placed on the cumulative scale.
        int total = 0;
        for (int w : weights) total += w;
        // Draws one number and walks down the weights. With weights {55, 20, 15, 10} and r = 70,
        // the walk passes 55 (r becomes 15) and 20 (15 < 20), then returns index 1.
        int r = below(total);
        int i = 0;
        for (int w : weights) {
            // Zero weights can never be chosen here, because r < 0 is never true. This is how
            // STATUSES.at(weighted({0, 10, ...})) excludes some entries.
            if (r < w) return i;
            r -= w;
            ++i;
        }
        // Reached only when no weight exceeded r, which happens when all weights are zero.
        // below(0) returns 0, so the last index comes back.
        return i - 1;
    }
    // A random version-4 UUID from this generator, so identifiers repeat with the data.
    QString uuid() {
        // Two draws supply all 128 bits. Fixed characters replace some of them: the version digit
        // 4 and the variant digit picked from "89ab".
        const std::uint64_t a = next(), b = next();
        // Formats the low `digits` hex digits of v, zero-padded. The mask keeps longer values from
        // spilling extra digits into the fixed-width group.
        auto hex = [](std::uint64_t v, int digits) {
            return QStringLiteral("%1").arg(
                v & ((digits >= 16) ? ~0ULL : ((1ULL << (4 * digits)) - 1)), digits, 16,
                QLatin1Char('0'));
        };
        // Lays out the 8-4-4-4-12 groups. The top 32 bits of a become the first group and bits
        // 16..31 the second. A literal 4 plus the low 12 bits of a form the third group. The top
        // two bits of b choose the variant digit, followed by bits 48..59 of b. The low 48 bits of
        // b make the last group.
        return hex(a >> 32, 8) + QLatin1Char('-') + hex(a >> 16, 4) + QStringLiteral("-4") +
               hex(a, 3) + QLatin1Char('-') + QLatin1Char("89ab"[b >> 62]) + hex(b >> 48, 3) +
               QLatin1Char('-') + hex(b, 12);
    }

private:
    // The only source of randomness in the generator. generate_data_set owns one instance and
    // passes it by reference to every helper.
    std::mt19937_64 g_;
};

// ---- word lists -------------------------------------------------------------------------

const QStringList MALE_NAMES = {
    "Александр", "Алексей",    "Андрей",  "Антон",    "Артем",    "Борис",     "Вадим",
    "Валерий",   "Василий",    "Виктор",  "Владимир", "Вячеслав", "Геннадий",  "Георгий",
    "Григорий",  "Дмитрий",    "Евгений", "Егор",     "Иван",     "Игорь",     "Илья",
    "Кирилл",    "Константин", "Леонид",  "Максим",   "Михаил",   "Николай",   "Олег",
    "Павел",     "Петр",       "Роман",   "Руслан",   "Сергей",   "Станислав", "Степан",
    "Тимофей",   "Федор",      "Юрий",    "Ярослав",  "Эдуард"};
// Parallel to MALE_NAMES; client_name picks from one of the two lists depending on the drawn
// gender.
const QStringList FEMALE_NAMES = {
    "Александра", "Алена", "Алла",    "Анастасия", "Анна",   "Валентина", "Вера",   "Виктория",
    "Галина",     "Дарья", "Евгения", "Екатерина", "Елена",  "Елизавета", "Жанна",  "Зоя",
    "Инна",       "Ирина", "Карина",  "Ксения",    "Лариса", "Людмила",   "Любовь", "Маргарита",
    "Марина",     "Мария", "Надежда", "Наталья",   "Нина",   "Оксана",    "Ольга",  "Полина",
    "Светлана",   "София", "Тамара",  "Татьяна",   "Ульяна", "Юлия",      "Яна",    "Лидия"};
// Male forms; feminine forms are derived below.
const QStringList SURNAMES = {
    "Иванов",     "Смирнов",      "Кузнецов",   "Попов",      "Васильев",    "Петров",
    "Соколов",    "Михайлов",     "Новиков",    "Федоров",    "Морозов",     "Волков",
    "Алексеев",   "Лебедев",      "Семенов",    "Егоров",     "Павлов",      "Козлов",
    "Степанов",   "Николаев",     "Орлов",      "Андреев",    "Макаров",     "Никитин",
    "Захаров",    "Зайцев",       "Соловьев",   "Борисов",    "Яковлев",     "Григорьев",
    "Романов",    "Воробьев",     "Сергеев",    "Фролов",     "Александров", "Дмитриев",
    "Королев",    "Гусев",        "Киселев",    "Ильин",      "Максимов",    "Поляков",
    "Сорокин",    "Виноградов",   "Ковалев",    "Белов",      "Медведев",    "Антонов",
    "Тарасов",    "Жуков",        "Баранов",    "Филиппов",   "Комаров",     "Давыдов",
    "Беляев",     "Герасимов",    "Богданов",   "Осипов",     "Сидоров",     "Матвеев",
    "Титов",      "Марков",       "Миронов",    "Крылов",     "Куликов",     "Карпов",
    "Власов",     "Мельников",    "Денисов",    "Гаврилов",   "Тихонов",     "Казаков",
    "Афанасьев",  "Данилов",      "Савельев",   "Тимофеев",   "Фомин",       "Чернов",
    "Абрамов",    "Мартынов",     "Ефимов",     "Федотов",    "Щербаков",    "Назаров",
    "Калинин",    "Исаев",        "Чернышев",   "Быков",      "Маслов",      "Родионов",
    "Коновалов",  "Лазарев",      "Воронин",    "Климов",     "Филатов",     "Пономарев",
    "Голубев",    "Кудрявцев",    "Прохоров",   "Наумов",     "Потапов",     "Журавлев",
    "Овчинников", "Трофимов",     "Леонов",     "Соболев",    "Ермаков",     "Колесников",
    "Гончаров",   "Емельянов",    "Никифоров",  "Грачев",     "Котов",       "Гришин",
    "Ефремов",    "Архипов",      "Громов",     "Кириллов",   "Малышев",     "Панов",
    "Моисеев",    "Румянцев",     "Акимов",     "Кондратьев", "Бирюков",     "Горбунов",
    "Анисимов",   "Еремин",       "Тихомиров",  "Галкин",     "Лукьянов",    "Михеев",
    "Скворцов",   "Юдин",         "Белоусов",   "Нестеров",   "Симонов",     "Прокофьев",
    "Харитонов",  "Князев",       "Цветков",    "Левин",      "Митрофанов",  "Воронов",
    "Аксенов",    "Софронов",     "Мальцев",    "Логинов",    "Горшков",     "Савин",
    "Краснов",    "Майоров",      "Демидов",    "Елисеев",    "Рыбаков",     "Сафонов",
    "Плотников",  "Демин",        "Хохлов",     "Фадеев",     "Молчанов",    "Игнатов",
    "Литвинов",   "Ершов",        "Ушаков",     "Дементьев",  "Рябов",       "Мухин",
    "Калашников", "Леонтьев",     "Лобанов",    "Кузин",      "Корнилов",    "Евдокимов",
    "Бородин",    "Платонов",     "Некрасов",   "Балашов",    "Бобров",      "Жданов",
    "Блинов",     "Игнатьев",     "Коротков",   "Муравьев",   "Крюков",      "Беляков",
    "Богомолов",  "Дроздов",      "Лавров",     "Зуев",       "Петухов",     "Ларин",
    "Никулин",    "Серов",        "Терентьев",  "Зотов",      "Устинов",     "Фокин",
    "Самойлов",   "Константинов", "Сахаров",    "Шишкин",     "Самсонов",    "Черкасов",
    "Чистяков",   "Носов",        "Спиридонов", "Карасев",    "Авдеев",      "Воронцов",
    "Зверев",     "Владимиров",   "Селезнев",   "Нечаев",     "Кудряшов",    "Седов",
    "Фирсов",     "Андрианов",    "Панин",      "Головин",    "Терехов",     "Ульянов",
    "Шестаков",   "Агеев",        "Никонов",    "Селиванов",  "Баженов",     "Гордеев",
    "Кожевников", "Пахомов",      "Зимин",      "Костин",     "Широков",     "Филимонов",
    "Ларионов",   "Овсянников",   "Сазонов",    "Суворов",    "Нефедов",     "Любимов",
    "Львов",      "Горбачев",     "Копылов",    "Лукин",      "Токарев",     "Кулешов",
    "Шилов",      "Большаков",    "Панкратов",  "Родин",      "Шаповалов",   "Покровский",
    "Бочаров",    "Никольский",   "Маркин",     "Горелов",    "Агафонов",    "Березин",
    "Ермолаев",   "Зубков",       "Куприянов",  "Трифонов",   "Масленников", "Круглов",
    "Третьяков",  "Колосов",      "Рожков",     "Артамонов",  "Шмелев",      "Лаптев",
    "Лапшин",     "Федосеев",     "Зиновьев",   "Зорин",      "Уткин",       "Столяров",
    "Зубов",      "Ткачев",       "Дорофеев",   "Антипов",    "Завьялов",    "Свиридов",
    "Золотарев",  "Кулаков",      "Мещеряков",  "Макеев",     "Дьяконов",    "Гуляев",
    "Петровский", "Бондарев",     "Поздняков",  "Панфилов",   "Кочетков",    "Суханов",
    "Рыжов",      "Старостин",    "Калмыков",   "Колесов",    "Золотов",     "Кравцов",
    "Субботин",   "Шубин",        "Щукин",      "Лосев",      "Винокуров",   "Лапин",
    "Парфенов",   "Исаков",       "Голованов",  "Коровин",    "Розанов",     "Артемов",
    "Козырев",    "Русаков",      "Алешин",     "Крючков",    "Булгаков",    "Кошелев",
    "Сычев",      "Синицын",      "Черных",     "Огурцов",    "Шевченко",    "Бондаренко",
    "Ким",        "Коваленко",    "Кравченко",  "Савченко",   "Мельник",     "Гаврилюк",
    "Белых",      "Седых",        "Долгих",     "Цой"};
// Stems only; client_name adds the gendered ending when it builds a full three-part name.
const QStringList PATRONYMIC_STEMS = {
    "Александров", "Алексеев",  "Андреев",  "Борисов",  "Васильев", "Викторов", "Владимиров",
    "Геннадьев",   "Григорьев", "Дмитриев", "Евгеньев", "Иванов",   "Игорев",   "Михайлов",
    "Николаев",    "Олегов",    "Павлов",   "Петров",   "Сергеев",  "Юрьев",    "Анатольев",
    "Валерьев",    "Степанов",  "Федоров",  "Романов"};
// The first ten entries double as the common towns: generate_data_set chooses among them 60 % of
// the time, so they show up more often than the rest.
const QStringList TOWNS = {"Гатчина",         "Всеволожск",    "Пушкин",         "Павловск",
                           "Сертолово",       "Токсово",       "Вырица",         "Сиверский",
                           "Кировск",         "Тосно",         "Колпино",        "Сестрорецк",
                           "Зеленогорск",     "Ломоносов",     "Петергоф",       "Красное Село",
                           "Выборг",          "Приозерск",     "Луга",           "Кингисепп",
                           "Сосновый Бор",    "Кириши",        "Волхов",         "Тихвин",
                           "Отрадное",        "Шлиссельбург",  "Коммунар",       "Никольское",
                           "Мурино",          "Кудрово",       "Рощино",         "Агалатово",
                           "Лемболово",       "Мга",           "Синявино",       "Новое Девяткино",
                           "Кузьмоловский",   "Рахья",         "Борисова Грива", "Васкелово",
                           "Ропша",           "Кипень",        "Тайцы",          "Пудость",
                           "Белогорка",       "Дружная Горка", "Рождествено",    "Ульяновка",
                           "Санкт-Петербург", "Репино",        "Комарово",       "Солнечное"};
// Shared by the street and lane address forms in address_text.
const QStringList STREETS = {
    "Садовая",    "Лесная",   "Центральная", "Советская",  "Школьная",     "Полевая",
    "Речная",     "Сосновая", "Березовая",   "Набережная", "Луговая",      "Зеленая",
    "Парковая",   "Озерная",  "Солнечная",   "Вокзальная", "Пролетарская", "Железнодорожная",
    "Ленина",     "Гагарина", "Пушкина",     "Кирова",     "Мира",         "Новая",
    "Рябиновая",  "Вишневая", "Яблоневая",   "Кленовая",   "Дачная",       "Строителей",
    "Молодежная", "Заречная", "Песочная",    "Овражная"};
// Filled into the garden-society address form, with a plot number of 1 to 400.
const QStringList GARDEN_SOCIETIES = {
    "Березка", "Ромашка",   "Строитель",    "Восход", "Дружба",    "Рассвет", "Мичуринец", "Лесное",
    "Ветеран", "Энергетик", "Надежда",      "Радуга", "Заря",      "Медик",   "Учитель",   "Родник",
    "Кировец", "Волна",     "Сосновый бор", "Ручеек", "Локомотив", "Связист"};
// Filled into the cottage-settlement address form, with a house number of 1 to 90.
const QStringList SETTLEMENTS = {"Приозерное",  "Сосновый берег", "Лесная поляна",    "Усадьба",
                                 "Новая Ропша", "Белые ночи",     "Черничная поляна", "Балтийская"};
// The three-digit operator codes that phone_text places after the country prefix.
const QStringList PHONE_CODES = {"911", "921", "931", "981", "999", "904", "905", "951",
                                 "952", "953", "960", "965", "967", "906", "909", "977"};
// Stems for Telegram handles; a number from 1 to 999 is appended, so handles repeat only now and
// then.
const QStringList NICKS = {"sadovod", "dacha", "garden", "olga", "ivan", "sergey", "marina", "petr",
                           "tanya",   "lena",  "alex",   "nik",  "anna", "green",  "sad"};
// trees_text joins one to four of these, skipping repeats, into a client's tree description.
const QStringList TREE_ITEMS = {"две яблони",
                                "старая груша",
                                "пять туй",
                                "сосна",
                                "березы",
                                "яблоня",
                                "ель у дома",
                                "три вишни",
                                "слива",
                                "липа высотой 15 м",
                                "живая изгородь из туи 20 м",
                                "дуб",
                                "клен",
                                "черемуха",
                                "рябина",
                                "облепиха",
                                "кусты смородины",
                                "лиственница",
                                "ива у пруда",
                                "аварийный тополь",
                                "старая береза над крышей",
                                "молодой сад из восьми яблонь",
                                "груша и две сливы",
                                "ели вдоль забора",
                                "можжевельники",
                                "сирень",
                                "орешник",
                                "ясень",
                                "каштан",
                                "туи у крыльца",
                                "сосны на участке",
                                "вишни вдоль забора"};
// Optional height text, set for about 75 % of clients.
const QStringList HEIGHTS = {"до 5 м",  "до 8 м",     "до 12 м", "до 15 м",
                             "до 20 м", "около 25 м", "3–4 м",   "выше дома"};
// Optional access note, set for about 60 % of clients.
const QStringList SITE_ACCESS = {
    "Въезд только легковой машиной",     "Можно подъехать к участку", "Подъезд для вышки есть",
    "Узкая дорога, грузовик не пройдет", "Ворота открывает сосед",    "Въезд с задней улицы",
    "Шлагбаум СНТ, код у председателя",  "Зимой дорогу не чистят",    "Парковка у магазина",
    "Через калитку, ключ под камнем"};
// Optional client note, set for about 45 % of clients.
const QStringList CLIENT_NOTES = {"Узкий въезд, машину оставлять возле ворот.",
                                  "Есть собака, перед приездом обязательно звонить.",
                                  "Звонить после 18:00.",
                                  "Платит переводом на карту.",
                                  "Постоянный клиент, скидка 10%.",
                                  "Хозяйка бывает только по выходным.",
                                  "Соседи тоже интересовались обрезкой.",
                                  "Просит присылать фото после работ.",
                                  "Дом сдается, договариваться с арендатором.",
                                  "Пожилые люди, все объяснять подробно.",
                                  "Рекомендовал Соколов.",
                                  "Нашли через Авито.",
                                  "Нужен договор и закрывающие документы.",
                                  "Участок на склоне, нужна страховка."};
// Added to the store as work types before jobs are written. This gives them uuids in work_types,
// and a job using one of them gets a work_type_uuid.
const QStringList EXTRA_TYPES = {"Удаление сухих ветвей", "Посадка деревьев", "Корчевание пней",
                                 "Фрезеровка пней"};
// Genitive object phrases that job_details appends to a work type, or to the inspection prefix
// when the work type is empty.
const QStringList TREE_OBJECTS = {"яблонь в саду",
                                  "старой груши",
                                  "двух яблонь у дома",
                                  "вишен вдоль забора",
                                  "сосны у бани",
                                  "берез на участке",
                                  "липы у калитки",
                                  "клена перед домом",
                                  "ели у ворот",
                                  "сливы и вишни",
                                  "плодовых деревьев",
                                  "дуба у беседки",
                                  "тополя над дорогой",
                                  "лиственницы",
                                  "рябины",
                                  "ивы у пруда",
                                  "старой березы над крышей",
                                  "черемухи"};
// Optional tail that job_details adds to 35 % of non-empty details.
const QStringList EXTRAS = {"ветки измельчить на месте",
                            "порубочные остатки вывезти",
                            "согласовать время с хозяйкой",
                            "работа с автовышки",
                            "нужен альпинист",
                            "закончить до 15:00",
                            "ключ у соседей",
                            "провода рядом, осторожно",
                            "забор не повредить",
                            "дрова распилить по 40 см"};
// Optional job comment, set on about 30 % of jobs.
const QStringList JOB_COMMENTS = {"Оплата после работ",  "Клиент просил позвонить за день",
                                  "Собака на участке",   "Въезд с задней стороны",
                                  "Перенос из-за дождя", "Скидка постоянному клиенту",
                                  "Оставить чек",        "Напомнить про осеннюю обработку",
                                  "Взять длинную пилу",  "Оплату оставит соседка",
                                  "Нужна вышка 18 м",    "Работали вдвоем"};
// Reasons for a follow-up call. The empty entry means that about one pick in six leaves the reason
// blank.
const QStringList REASONS = {"Сезонная обрезка",  "Повторная стрижка",       "Осенний уход",
                             "Осмотр после зимы", "Обработка от вредителей", ""};
// Order matters. An ExpenseLine's category is an index into this list, into EXPENSE_COMMENTS and
// into category_ids, and amount ranges depend on indexes 0 and 3.
const QStringList EXPENSE_CATEGORIES = {"Топливо", "Вывоз веток", "Расходники", "Аренда техники",
                                        "Помощник"};
// One comment list per expense category, in the same order as EXPENSE_CATEGORIES.
const QStringList EXPENSE_COMMENTS[] = {
    {"Бензин АИ-92, 15 л", "Бензин и масло для пилы", "Дорога, бензин", "Солярка для измельчителя"},
    {"Вывоз 2 машин веток", "Вывоз веток на полигон", "Контейнер 8 м³"},
    {"Цепь для пилы", "Садовый вар", "Перчатки и мешки", "Леска и диски", "Веревки"},
    {"Аренда автовышки на 4 часа", "Аренда измельчителя", "Аренда вышки-тура"},
    {"Оплата помощнику", "Помощник на день", "Альпинист на 3 часа"},
};
// Optional comment on a call outcome, set on 15 % of them.
const QStringList CALL_COMMENTS = {
    "Просил перезвонить в апреле", "Продал дачу", "Сам все сделал", "Дорого",
    "Согласен на осень",           "Нужна смета", "Позвонить жене"};

// Share of jobs per month (January first), so work follows the seasons.
const int MONTH_WEIGHT[12] = {20, 30, 60, 100, 100, 80, 70, 80, 100, 90, 50, 20};

// Builds the feminine surname from the masculine form. Surnames ending in -ский or -цкий swap
// their last two letters for -ая, so -ский becomes -ская. Endings -ов, -ев, -ин and -ын get a
// trailing -а. Anything else is returned unchanged.
QString feminine(const QString& surname) {
    // Checked before the -ов/-ин rule so that adjectival surnames are never given the plain -а
    // ending.
    if (surname.endsWith(QStringLiteral("ский")) || surname.endsWith(QStringLiteral("цкий")))
        return surname.left(surname.size() - 2) + QStringLiteral("ая");
    if (surname.endsWith(QStringLiteral("ов")) || surname.endsWith(QStringLiteral("ев")) ||
        surname.endsWith(QStringLiteral("ин")) || surname.endsWith(QStringLiteral("ын")))
        return surname + QStringLiteral("а");
    return surname;  // Черных, Шевченко, Ким: the same for both
}

// Upper-cases only the first character and leaves the rest as it is. An empty string is returned
// unchanged.
QString capitalised(const QString& s) {
    return s.isEmpty() ? s : s.left(1).toUpper() + s.mid(1);
}

// Maps the month to an entry of SEASONS. Months 12, 1 and 2 give index 3, March to May give 0,
// June to August give 1, and September to November give 2.
QString season_of(const QDate& d) {
    const int m = d.month();
    if (m == 12 || m <= 2) return SEASONS.at(3);
    if (m <= 5) return SEASONS.at(0);
    if (m <= 8) return SEASONS.at(1);
    return SEASONS.at(2);
}

// Date only, in the yyyy-MM-dd form used for job dates, next contacts and call dates.
QString iso(const QDate& d) {
    return d.toString(Qt::ISODate);
}
// The program's own stamps: local time to the second with a T.
QString stamp(const QDate& d, int seconds_of_day) {
    // Seconds past the day's length would carry into the next day through addSecs wrap-around.
    // Every caller passes 7:00 to 22:00, so this does not happen.
    return QDateTime(d, QTime(0, 0).addSecs(seconds_of_day))
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}
// The column default's form (database time, blank separator).
QString db_stamp(const QDate& d, int seconds_of_day) {
    // The same instant as stamp but with a space separator. It is used for created_at on clients
    // and jobs.
    return QDateTime(d, QTime(0, 0).addSecs(seconds_of_day))
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// ---- the rows ---------------------------------------------------------------------------

struct Client {
    // Equals the position in the clients vector plus one and is written as the row id. Photo
    // folders and file paths use it too.
    long long id;
    // Date of first contact. It drives the first job date, the job share weight and the created
    // and updated stamps.
    QDate since;
    // Empty QStrings here are written as empty text rather than NULL, because bind_exec turns a
    // null QString into "".
    QString name, phone, phone2, town, address, contact_method, contact_details, next_contact, note,
        trees, tree_count, height, site_access, created_at, uuid, updated_at;
    // Stays invalid, and so is written as NULL, unless the archiving pass sets a stamp.
    QVariant archived_at;
    // Indices into the date-sorted job vector, in ascending order. The last entry is therefore the
    // client's latest job.
    std::vector<int> jobs;  // indexes into the job list
};

struct Job {
    // Zero until the date sort, after which it becomes the position plus one.
    long long id = 0;
    // Index into the clients vector, not the client id. clients[client].id gives the id.
    int client = 0;
    // Falls between the client's since date and today plus 60 days, so future jobs exist.
    QDate date;
    QString status, season, work_type, repeat_rule, details, payment_method, next_contact, comment,
        created_at, uuid, reason, updated_at;
    // All money is kept in kopecks. The legacy rouble columns are written as these values divided
    // by 100, truncated.
    long long price_kopecks = 0, paid_kopecks = 0, expenses_kopecks = 0;
};

struct ExpenseLine {
    // Index into the job vector. It stays valid because expense lines are built only after the
    // date sort.
    int job;
    int category;  // index into category ids; -1 for "Другое"
    // In kopecks. The same amount is added to the job's expenses_kopecks, so the totals can be
    // checked against the lines afterwards.
    long long amount;
    // created_at is also written as updated_at, so each line starts out unchanged since creation.
    QString comment, uuid, created_at;
};

// All four number parts are drawn before the format is chosen. Each call therefore consumes the
// same number of draws whatever format comes out.
QString phone_text(Rand& r) {
    const QString code = r.pick(PHONE_CODES);
    // Zero-padded to three digits, so a draw of 7 gives "007".
    const QString a = QStringLiteral("%1").arg(r.below(1000), 3, 10, QLatin1Char('0'));
    const QString b = QStringLiteral("%1").arg(r.below(100), 2, 10, QLatin1Char('0'));
    const QString c = QStringLiteral("%1").arg(r.below(100), 2, 10, QLatin1Char('0'));
    // Four spellings of the same number: spaced international, bracketed trunk code, and two
    // undelimited ones.
    switch (r.weighted({55, 20, 15, 10})) {
        case 0:
            return QStringLiteral("+7 %1 %2-%3-%4").arg(code, a, b, c);
        case 1:
            return QStringLiteral("8 (%1) %2-%3-%4").arg(code, a, b, c);
        case 2:
            return QStringLiteral("8%1%2%3%4").arg(code, a, b, c);
        default:
            return QStringLiteral("+7%1%2%3%4").arg(code, a, b, c);
    }
}

// Draws gender first, 55 % female, and makes the surname feminine for women before choosing one of
// five name layouts.
QString client_name(Rand& r) {
    const bool female = r.chance(0.55);
    const QString first = r.pick(female ? FEMALE_NAMES : MALE_NAMES);
    QString last = r.pick(SURNAMES);
    if (female) last = feminine(last);
    // 55 % first and last name, 25 % surname with first name and patronymic, 8 % surname then
    // first name, 7 % first name with a note in brackets, 5 % company name followed by the first
    // name.
    switch (r.weighted({55, 25, 8, 7, 5})) {
        case 0:
            return first + QLatin1Char(' ') + last;
        case 1:
            // The patronymic ending follows the drawn gender: -на for women and -ич for men.
            return last + QLatin1Char(' ') + first + QLatin1Char(' ') + r.pick(PATRONYMIC_STEMS) +
                   (female ? QStringLiteral("на") : QStringLiteral("ич"));
        case 2:
            return last + QLatin1Char(' ') + first;
        case 3:
            return first + QStringLiteral(" (") +
                   r.pick({"сосед Ивановых", "СНТ, председатель", "от Ольги", "дача мамы",
                           "через Авито", "второй участок"}) +
                   QLatin1Char(')');
        default:
            return QStringLiteral("ООО «") +
                   r.pick({"Зеленый сад", "Усадьба", "Парк-Сервис", "ЛенДача", "Северный лес"}) +
                   QStringLiteral("», ") + first;
    }
}

// Equal shares for street and garden-society addresses (35 % each) and 15 % each for settlements
// and lanes. Number ranges differ by form.
QString address_text(Rand& r) {
    switch (r.weighted({35, 35, 15, 15})) {
        case 0:
            return QStringLiteral("ул. %1, %2").arg(r.pick(STREETS)).arg(r.between(1, 120));
        case 1:
            return QStringLiteral("СНТ «%1», участок %2")
                .arg(r.pick(GARDEN_SOCIETIES))
                .arg(r.between(1, 400));
        case 2:
            return QStringLiteral("КП «%1», дом %2").arg(r.pick(SETTLEMENTS)).arg(r.between(1, 90));
        default:
            return QStringLiteral("пер. %1, д. %2").arg(r.pick(STREETS)).arg(r.between(1, 40));
    }
}

// Draws one to four items. A repeated pick is dropped, so the list can be shorter than the draw,
// but it never falls below one item.
QString trees_text(Rand& r) {
    QStringList items;
    const int n = r.between(1, 4);
    for (int i = 0; i < n; ++i) {
        const QString item = r.pick(TREE_ITEMS);
        if (!items.contains(item)) items << item;
    }
    // Only the first letter of the joined list is capitalised, and the items keep their lowercase
    // form.
    return capitalised(items.join(QStringLiteral(", ")));
}

// Builds a job's free-text details. Work types in the fixed table use their own phrases. The
// others combine the type with a tree object.
QString job_details(Rand& r, const QString& work_type) {
    // Built once on first call. Its keys must match the work type names exactly, or those types
    // fall through to the generic phrasing.
    static const std::map<QString, QStringList> fixed = {
        {"Стрижка живой изгороди",
         {"Стрижка живой изгороди вдоль забора, 25 м", "Подстричь изгородь из кизильника",
          "Стрижка живой изгороди у въезда"}},
        {"Стрижка туй",
         {"Повторная стрижка туй вдоль забора", "Стрижка туй конусом, 12 шт.",
          "Стрижка туй у крыльца"}},
        {"Консультация",
         {"Консультация по уходу за садом", "Осмотр участка, план работ на сезон",
          "Консультация по посадке плодовых"}},
        {"Измельчение веток",
         {"Измельчить ветки после обрезки", "Измельчение веток в щепу, оставить на участке"}},
        {"Вывоз порубочных остатков",
         {"Вывоз веток, 2 машины", "Вывезти порубочные остатки после спила"}},
        {"Сезонный уход",
         {"Весенний уход за садом", "Осенняя обработка и побелка стволов",
          "Подкормка и обработка от вредителей"}},
        {"Работа на высоте",
         {"Спил сухих ветвей над крышей", "Работа с автовышки: обрезка ветвей над проводами"}},
        {"Посадка деревьев", {"Посадить три яблони и грушу", "Посадка туй вдоль забора"}},
    };
    // 15 % of jobs get no details. Returning early also skips the 35 % draw below, which changes
    // how many random numbers the call uses.
    if (r.chance(0.15)) return QString();
    QString text;
    const auto it = fixed.find(work_type);
    // A table phrase wins. Otherwise an empty work type gets an inspection phrase, and any other
    // type is followed by a random object.
    if (it != fixed.end())
        text = r.pick(it->second);
    else if (work_type.isEmpty())
        text = QStringLiteral("Осмотреть ") + r.pick(TREE_OBJECTS);
    else
        text = work_type + QLatin1Char(' ') + r.pick(TREE_OBJECTS);
    // Adds an optional remark after a comma. It applies to both table and generic phrases.
    if (r.chance(0.35)) text += QStringLiteral(", ") + r.pick(EXTRAS);
    return text;
}

// Price range in roubles by work type (lower, upper); rounded to 500.
std::pair<int, int> price_range(const QString& work_type) {
    // Exact matches are checked before the prefix and substring rules, so more specific types get
    // their own range.
    if (work_type == QStringLiteral("Консультация")) return {1500, 3000};
    if (work_type == QStringLiteral("Обследование дерева")) return {2000, 6000};
    // Prefix rules come before the substring rule for "обрезка". A type that starts with "Стрижка"
    // and also contains "обрезка" therefore gets the 3000–15000 range.
    if (work_type.startsWith(QStringLiteral("Стрижка"))) return {3000, 15000};
    if (work_type.startsWith(QStringLiteral("Удаление дерева"))) return {8000, 60000};
    if (work_type == QStringLiteral("Работа на высоте")) return {10000, 45000};
    if (work_type == QStringLiteral("Кронирование")) return {6000, 30000};
    if (work_type.contains(QStringLiteral("обрезка"))) return {3000, 25000};
    // The fallback for every other type, including the empty work type.
    return {2000, 20000};
}

// A day between first and last, weighted by season and, gently, by the business growing.
QDate seasonal_day(Rand& r, const QDate& first, const QDate& last, const QDate& origin, int span) {
    // The number of candidate days, both ends included. Callers pass first <= last, which keeps
    // this positive.
    const int days = static_cast<int>(first.daysTo(last)) + 1;
    // Rejection sampling. A uniformly drawn day is kept with a chance proportional to its month
    // weight times the growth factor, and otherwise another day is drawn.
    for (;;) {
        const QDate d = first.addDays(r.below(days));
        // Growth runs from 0.45 at origin to 1.0 at the horizon. A day halfway through the span
        // gets 0.725.
        const double growth = 0.45 + 0.55 * static_cast<double>(origin.daysTo(d)) / span;
        // Example: an April day (weight 100) at the horizon is always accepted. A January day
        // (weight 20) at the origin is accepted about 9 times in 100, since 20 × 0.45 = 9.
        if (r.below(100) < MONTH_WEIGHT[d.month() - 1] * growth) return d;
    }
}

// Paints a small landscape: a sky gradient over a ground band, with one to four trees drawn as a
// trunk and a crown. It returns the JPEG bytes and throws if encoding fails.
QByteArray jpeg_variant(Rand& r) {
    QImage img(240, 180, QImage::Format_RGB32);
    // The painter must finish (p.end below) before the image is handed to the writer.
    QPainter p(&img);
    QLinearGradient sky(0, 0, 0, 110);
    // Colour channels are jittered inside ranges that stay within 0..255. For example, 200 +
    // below(55) peaks at 254.
    sky.setColorAt(0, QColor(90 + r.below(60), 140 + r.below(60), 200 + r.below(55)));
    sky.setColorAt(1, QColor(200 + r.below(40), 220 + r.below(30), 235));
    p.fillRect(0, 0, 240, 110, sky);
    p.fillRect(0, 110, 240, 70, QColor(60 + r.below(50), 120 + r.below(50), 40 + r.below(40)));
    p.setPen(Qt::NoPen);
    const int trees = r.between(1, 4);
    for (int t = 0; t < trees; ++t) {
        const int x = r.between(10, 210), h = r.between(40, 100), w = r.between(25, 60);
        p.setBrush(QColor(90 + r.below(40), 60 + r.below(30), 30));
        // Trunk first, then the crown drawn over it, so the crown covers the top of the trunk.
        p.drawRect(x + w / 2 - 3, 120 - h / 3, 6, h / 3 + 10);
        p.setBrush(QColor(30 + r.below(60), 90 + r.below(80), 30 + r.below(40)));
        p.drawEllipse(x, 120 - h, w, h * 2 / 3);
    }
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encodes into the in-memory buffer, so no temporary file is written.
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(80);
    if (!writer.write(img))
        throw std::runtime_error("JPEG writing failed: " + writer.errorString().toStdString());
    return bytes;
}

// An invalid QVariant (NULL below) is written as NULL; an empty or null text as empty text, as
// the program writes its text columns.
const QVariant NULL_VALUE;

// Binds values by position, so the list order must match the column order of the prepared INSERT.
// It runs the statement and throws on failure.
void bind_exec(QSqlQuery& q, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        // An invalid QVariant becomes SQL NULL. A null QString becomes "" so that text columns
        // never get NULL from an unset field.
        if (!v.isValid())
            q.bindValue(i, sql_null());
        else if (v.typeId() == QMetaType::QString && v.toString().isNull())
            q.bindValue(i, QStringLiteral(""));
        else
            q.bindValue(i, v);
    }
    // Throwing here aborts generate_data_set inside its transaction, so nothing partial is
    // committed.
    if (!q.exec()) throw std::runtime_error("insert failed: " + q.lastError().text().toStdString());
}

// Prepares once so the insert loops can rebind and re-execute the same statement. Failure throws
// with the driver's message.
QSqlQuery prepared(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw std::runtime_error("prepare failed: " + q.lastError().text().toStdString());
    return q;
}

// Builds a positional INSERT. ("t", {"a", "b"}) gives "INSERT INTO t (a, b) VALUES (?, ?)".
QString insert_sql(const QString& table, const QStringList& columns) {
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QStringLiteral(", ")),
             QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
}

// Reads the first column of a one-row query, such as a COUNT(*), as an integer.
long long count_of(const QSqlDatabase& db, const QString& sql) {
    return sql_scalar(db, sql).toLongLong();
}

}  // namespace

// Matching ignores case, so "t" and "T" give the same size. The stored name is always the
// upper-case letter, which feeds the seed. Any other name yields nullopt.
std::optional<DataSetSize> data_set_size(const QString& name) {
    const QString n = name.toUpper();
    if (n == QLatin1String("S")) return DataSetSize{QStringLiteral("S"), 40, 300, 20, 60, 40};
    if (n == QLatin1String("T"))
        return DataSetSize{QStringLiteral("T"), 500, 5000, 1000, 2000, 1000};
    if (n == QLatin1String("L"))
        return DataSetSize{QStringLiteral("L"), 5000, 50000, 5000, 20000, 10000};
    return std::nullopt;
}

// Prepares a first-start data folder. It points LOCALAPPDATA at out_root, resolves the paths and
// opens a new store, which fills itself with demo data.
void generate_demo_root(const QString& out_root) {
    if (!QDir().mkpath(out_root))
        throw std::runtime_error("cannot create " + out_root.toStdString());
    // The environment variable must be set before init_paths, or app_paths would resolve to the
    // real user folder.
    qputenv("LOCALAPPDATA", QDir(out_root).absolutePath().toUtf8());
    init_paths();
    // Refuses to touch an existing database, so a second run against the same OUTDIR fails rather
    // than mixing data.
    if (QFile::exists(app_paths().DB_PATH))
        throw std::runtime_error("a data set exists already: " +
                                 app_paths().DB_PATH.toStdString());
    // A new store starts with the demo data, as at the window's first start.
    Storage storage(app_paths().DB_PATH);
}

// Builds the whole data set in memory first: clients, jobs, expense lines, call outcomes and
// pictures. It then writes them in one transaction and lets the program migrate the model. Finally
// it checks expense totals and returns the counts it reads back.
GeneratedCounts generate_data_set(const DataSetSize& size, const QString& out_root) {
    QElapsedTimer timer;
    timer.start();
    if (!QDir().mkpath(out_root))
        throw std::runtime_error("cannot create " + out_root.toStdString());
    qputenv("LOCALAPPDATA", QDir(out_root).absolutePath().toUtf8());
    init_paths();
    const AppPaths& paths = app_paths();
    if (QFile::exists(paths.DB_PATH))
        throw std::runtime_error("a data set exists already: " + paths.DB_PATH.toStdString());

    // The seed combines a fixed constant with the first character of the size name. S, T and L
    // each get their own stream, and a given size gets the same one every time.
    Rand r(0x4B524F4E4C495354ULL ^ static_cast<std::uint64_t>(size.name.at(0).unicode()));
    const QDate today = clock_::today();
    // Everything spans five years back from today and 60 days ahead, so both past and planned work
    // exist.
    const QDate origin = today.addYears(-5);
    const QDate horizon = today.addDays(60);
    // The full span in days, used by seasonal_day as the divisor of the growth factor.
    const int span = static_cast<int>(origin.daysTo(horizon));

    // ---- clients: first contact spread over five years, more of them lately ----
    std::vector<Client> clients(static_cast<std::size_t>(size.clients));
    // Client ids increase with their since date, because u rises with i.
    for (int i = 0; i < size.clients; ++i) {
        Client& c = clients[static_cast<std::size_t>(i)];
        c.id = i + 1;
        // Stratified draw: u lies in [i/n, (i+1)/n), so first contacts spread evenly over the
        // range before the curve is applied.
        const double u = (i + r.unit()) / size.clients;
        // Raising u to 0.8 moves dates later, which gives more recent clients. u = 0.5 lands at
        // about 0.57 of the five years.
        c.since = origin.addDays(static_cast<qint64>(std::pow(u, 0.8) * origin.daysTo(today)));
        c.name = client_name(r);
        c.phone = phone_text(r);
        c.phone2 = r.chance(0.15) ? phone_text(r) : QString();
        // 60 % of clients come from the first ten towns and the rest from the full list, which
        // also includes those ten.
        c.town = r.chance(0.6) ? TOWNS.at(r.below(10)) : r.pick(TOWNS);
        c.address = address_text(r);
        // The five weights must line up with the order of the CONTACTS entries.
        c.contact_method = CONTACTS.at(r.weighted({50, 25, 15, 5, 5}));
        // Telegram clients get a handle. Other non-call methods get a phone number 30 % of the
        // time, and call clients get no extra details.
        if (c.contact_method == QLatin1String("Telegram"))
            c.contact_details =
                QLatin1Char('@') + r.pick(NICKS) + QString::number(r.between(1, 999));
        else if (c.contact_method != QStringLiteral("Звонок") && r.chance(0.3))
            c.contact_details = phone_text(r);
        c.note = r.chance(0.45) ? r.pick(CLIENT_NOTES) : QString();
        c.trees = r.chance(0.9) ? trees_text(r) : QString();
        c.tree_count = r.chance(0.8) ? QString::number(r.between(1, 30)) : QString();
        c.height = r.chance(0.75) ? r.pick(HEIGHTS) : QString();
        c.site_access = r.chance(0.6) ? r.pick(SITE_ACCESS) : QString();
        // created_at uses the space-separated database form, while updated_at below uses the
        // program's T form. Both fall on the since day.
        c.created_at = db_stamp(c.since, r.between(8 * 3600, 21 * 3600));
        c.uuid = r.uuid();
        c.updated_at = stamp(c.since, r.between(8 * 3600, 21 * 3600));
    }

    // ---- jobs: one first job per client near its first contact; the rest shared out by how
    // long a client has been with us and what kind of client it is (one-off, usual, regular),
    // on days that follow the seasons ----
    std::vector<Job> jobs;
    // Reserves the final count. The loops below add exactly max(clients, jobs) entries, never more
    // than size.jobs.
    jobs.reserve(static_cast<std::size_t>(size.jobs));
    {
        // One weight per client: a kind factor (0.2 one-off, 1.0 usual, 3.0 regular) times the
        // number of days the client remains active until the horizon.
        std::vector<double> weight;
        double total = 0;
        for (const Client& c : clients) {
            const double kind =
                std::initializer_list<double>{0.2, 1.0, 3.0}.begin()[r.weighted({40, 45, 15})];
            // The 30-day floor keeps clients who arrive close to the horizon from getting a
            // near-zero share.
            weight.push_back(kind *
                             static_cast<double>(std::max<qint64>(30, c.since.daysTo(horizon))));
            total += weight.back();
        }
        // The jobs left after each client's first one. It is never negative, even for a size with
        // more clients than jobs.
        const int extra = std::max(0, size.jobs - size.clients);
        // Largest-remainder sharing: each client first gets the whole part of its exact share,
        // then the leftover jobs go to the largest fractions.
        std::vector<int> share(clients.size());
        std::vector<std::pair<double, int>> remainders;
        int given = 0;
        for (std::size_t i = 0; i < clients.size(); ++i) {
            // Example: 5 extra jobs over three equal weights gives 1.667 each. The whole parts
            // give 1, 1, 1, and two jobs remain.
            const double exact = extra * weight[i] / total;
            share[i] = static_cast<int>(exact);
            given += share[i];
            remainders.push_back({exact - share[i], static_cast<int>(i)});
        }
        // Stable sort by descending fraction. Equal fractions keep client order, so the example
        // above ends as 2, 2, 1.
        std::stable_sort(remainders.begin(), remainders.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        // Hands out the remaining jobs one each down the sorted remainders. The number left is
        // always smaller than the client count.
        for (int i = 0; given < extra; ++i, ++given)
            ++share[static_cast<std::size_t>(remainders[static_cast<std::size_t>(i)].second)];
        // Each client gets a first job within 30 days of since, capped at the horizon, and then
        // its share on seasonal days. The size.jobs cap matters only when there are more clients
        // than jobs.
        for (std::size_t i = 0; i < clients.size() && static_cast<int>(jobs.size()) < size.jobs;
             ++i) {
            const QDate since = clients[i].since;
            Job first;
            first.client = static_cast<int>(i);
            // Clients whose since date falls close to the horizon would otherwise get a first job
            // past the horizon.
            first.date = std::min(since.addDays(r.below(30)), horizon);
            jobs.push_back(first);
            for (int n = 0; n < share[i]; ++n) {
                Job j;
                j.client = static_cast<int>(i);
                // Extra jobs can fall anywhere from the client's since date to the horizon,
                // weighted by season and growth.
                j.date = seasonal_day(r, since, horizon, origin, span);
                jobs.push_back(j);
            }
        }
    }
    // Ids follow the job dates, as jobs are mostly entered in order.
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const Job& a, const Job& b) { return a.date < b.date; });
    // A copy of WORK_TYPES that the 80 % branch indexes by weight.
    QStringList work_type_pool = WORK_TYPES;
    // From here on, job k has id k + 1 and sits in date order, so a client's index list comes out
    // ascending.
    for (int k = 0; k < size.jobs; ++k) {
        Job& j = jobs[static_cast<std::size_t>(k)];
        j.id = k + 1;
        clients[static_cast<std::size_t>(j.client)].jobs.push_back(k);
        const qint64 age = j.date.daysTo(today);
        // Future jobs draw from a list that holds the planned status three times in seven, so it
        // comes up about 43 % of the time.
        if (age < 0)
            j.status = r.pick({"Запланировано", "Запланировано", "Запланировано", "Подтверждено",
                               "Подтверждено", "Требуется позвонить", "Перенесено"});
        else if (age <= 14)
            j.status = STATUSES.at(r.weighted({0, 10, 10, 70, 5, 5}));
        else
            j.status = STATUSES.at(r.weighted({2, 0, 0, 88, 3, 7}));
        j.season = season_of(j.date);
        // 80 % of jobs use the weighted common types, 17 % a uniform pick from all types, and 3 %
        // either an extra type (70 %) or an empty work type.
        const int wt = r.weighted({80, 17, 3});
        j.work_type =
            wt == 0
                ? work_type_pool.at(r.weighted({14, 6, 6, 10, 9, 8, 9, 10, 3, 4, 4, 5, 5, 4, 3}))
            : wt == 1       ? r.pick(WORK_TYPES)
            : r.chance(0.7) ? r.pick(EXTRA_TYPES)
                            : QString();
        j.repeat_rule = QStringList{"Однократно", "Ежегодно", "Весной и осенью", "Каждый месяц"}.at(
            r.weighted({80, 12, 5, 3}));
        j.details = job_details(r, j.work_type);
        const auto [lo, hi] = price_range(j.work_type);
        // Rounds down to a multiple of 500 roubles. A draw of 7432 gives 7000 roubles, which is
        // 700000 kopecks.
        long long price = (r.between(lo, hi) / 500) * 500;
        j.price_kopecks = price * 100;
        // One job in a hundred gets 1 to 99 kopecks more, so the price is no longer a whole number
        // of roubles.
        if (r.chance(0.01)) j.price_kopecks += r.between(1, 99);  // a precise amount from elsewhere
        const bool done = j.status == QStringLiteral("Выполнено");
        if (done) {
            const int pay = r.weighted({85, 8, 7});
            // Finished jobs are fully paid 85 % of the time. 8 % pay half, rounded down to 100
            // roubles: 7000 gives 35 × 10000 kopecks, or 3500 roubles. The remaining 7 % pay
            // nothing.
            j.paid_kopecks = pay == 0 ? j.price_kopecks : pay == 1 ? (price / 200) * 10000 : 0;
            // Unpaid finished jobs take PAYMENTS[2]. The others choose between entries 0 and 1.
            j.payment_method = pay == 2 ? PAYMENTS.at(2) : PAYMENTS.at(r.weighted({55, 45}));
        } else if (j.status != QStringLiteral("Отменено") && r.chance(0.15)) {
            // For a 7000-rouble job: 7000 × 3 / 1000 = 21, times 10000 kopecks, gives 2100
            // roubles.
            j.paid_kopecks = (price * 3 / 1000) * 10000;  // a prepayment of about 30 %
            j.payment_method = PAYMENTS.at(1);
        } else {
            j.payment_method = PAYMENTS.at(2);
        }
        j.comment = r.chance(0.3) ? r.pick(JOB_COMMENTS) : QString();
        // The next call: after most finished jobs, the next season; before some planned ones.
        if (done && r.chance(j.repeat_rule == QStringLiteral("Однократно") ? 0.35 : 0.8)) {
            QDate next = j.date.addDays(r.between(150, 365));
            // Half of the follow-ups are moved into the first ten days of their month.
            if (r.chance(0.5)) next = QDate(next.year(), next.month(), 1).addDays(r.below(10));
            j.next_contact = iso(next);
            j.reason = r.pick(REASONS);
        } else if (age < 0 && r.chance(0.12)) {
            j.next_contact = iso(j.date.addDays(-r.between(1, 5)));
            j.reason = QStringLiteral("Подтвердить дату");
        }
        // Entered up to 19 days before the job, never after today. This keeps creation stamps of
        // future jobs out of the future.
        j.created_at =
            db_stamp(std::min(j.date.addDays(-r.below(20)), today), r.between(7 * 3600, 22 * 3600));
        j.uuid = r.uuid();
        // Updated up to two days after the job and capped at today.
        j.updated_at =
            stamp(std::min(j.date.addDays(r.below(3)), today), r.between(7 * 3600, 22 * 3600));
    }
    // A client's own next-contact date is the one its latest job carried (add_job copies it);
    // a few clients have a date of their own.
    for (Client& c : clients) {
        // Walks a client's jobs from the latest back and takes the first non-empty next contact.
        for (auto it = c.jobs.rbegin(); it != c.jobs.rend(); ++it)
            if (!jobs[static_cast<std::size_t>(*it)].next_contact.isEmpty()) {
                c.next_contact = jobs[static_cast<std::size_t>(*it)].next_contact;
                break;
            }
        // Only clients with no follow-up from any job can get a date of their own, anywhere from
        // 30 days ago to 90 days ahead.
        if (c.next_contact.isEmpty() && r.chance(0.05))
            c.next_contact = iso(today.addDays(r.between(-30, 90)));
    }
    // About 5 % of clients are archived, mostly those not seen for a while.
    for (Client& c : clients) {
        // A client without jobs counts from its since date. Otherwise the last entry of its index
        // list is its latest job.
        const QDate last =
            c.jobs.empty() ? c.since : jobs[static_cast<std::size_t>(c.jobs.back())].date;
        // A client idle for more than a year is archived 30 % of the time, and others 2 % of the
        // time.
        const double p = last.daysTo(today) > 365 ? 0.3 : 0.02;
        if (r.chance(p)) {
            // The archive date falls 30 to 300 days after the last activity, never after today.
            // The same stamp becomes updated_at.
            const QDate at = std::min(last.addDays(r.between(30, 300)), today);
            c.archived_at = stamp(at, r.between(9 * 3600, 20 * 3600));
            // An archived client's updated_at is its archive stamp, replacing the earlier value.
            c.updated_at = c.archived_at.toString();
        }
    }

    // ---- the store itself: schema, settings, work types and categories are the program's ----
    auto storage = std::make_unique<Storage>(paths.DB_PATH);
    // Opening a new store adds demo clients. Deleting each one through the program's own call
    // empties the clients table before the generated rows go in.
    for (const Row& c : storage->rows(QStringLiteral("SELECT id FROM clients")))
        storage->delete_client(c.integer(QStringLiteral("id")));  // the demo clients
    // Settings shown by the program, set through its own setter.
    storage->set_setting(QStringLiteral("arborist_phone"), QStringLiteral("+7 911 555-12-34"));
    storage->set_setting(QStringLiteral("arborist_city"), QStringLiteral("Гатчина"));
    // Extra work types and expense categories are added through the program, so they get the uuids
    // and ids it assigns.
    for (const QString& t : EXTRA_TYPES) storage->add_work_type(t);
    for (const QString& c : EXPENSE_CATEGORIES) storage->add_expense_category(c);
    // Name-to-uuid map covering every work type in the store, both preset and added. A job whose
    // type is missing from it gets a NULL work_type_uuid.
    std::map<QString, QString> work_type_uuid;
    for (const Row& w : storage->rows(QStringLiteral("SELECT name, uuid FROM work_types")))
        work_type_uuid[w.text(QStringLiteral("name"))] = w.text(QStringLiteral("uuid"));
    // Ids in EXPENSE_CATEGORIES order, so ExpenseLine.category can index them directly.
    std::vector<long long> category_ids;
    // Stays 0 when the store has no catch-all category. Legacy lines are then written with a NULL
    // category.
    long long other_category = 0;
    for (const QString& name : EXPENSE_CATEGORIES)
        category_ids.push_back(
            storage->row(QStringLiteral("SELECT id FROM expense_categories WHERE name = ?"), {name})
                ->integer(QStringLiteral("id")));
    if (const OptRow o =
            storage->row(QStringLiteral("SELECT id FROM expense_categories WHERE name = ?"),
                         {OTHER_EXPENSE_CATEGORY}))
        other_category = o->integer(QStringLiteral("id"));

    // ---- expense lines on finished jobs; some older jobs carry a legacy line ----
    std::vector<ExpenseLine> lines;
    {
        // Only finished jobs carry expenses.
        std::vector<int> eligible;
        for (int k = 0; k < size.jobs; ++k)
            if (jobs[static_cast<std::size_t>(k)].status == QStringLiteral("Выполнено"))
                eligible.push_back(k);
        // Fisher–Yates shuffle with our own below(), so the order repeats for a given seed.
        for (std::size_t i = eligible.size(); i > 1; --i)
            std::swap(eligible[i - 1],
                      eligible[static_cast<std::size_t>(r.below(static_cast<int>(i)))]);
        std::size_t next = 0;
        // Stops once the target count is reached or the finished jobs run out. If they run out,
        // fewer lines than asked for are written.
        while (static_cast<int>(lines.size()) < size.expense_lines && next < eligible.size()) {
            const int k = eligible[next++];
            Job& j = jobs[static_cast<std::size_t>(k)];
            // Lines still allowed. It caps how many lines the current job may take.
            const int left = size.expense_lines - static_cast<int>(lines.size());
            if (j.date.daysTo(today) > 730 && r.chance(0.15)) {
                const long long amount = r.between(3, 40) * 10000LL;
                lines.push_back({k, -1, amount, LEGACY_EXPENSE_COMMENT, r.uuid(),
                                 stamp(j.date, r.between(9 * 3600, 21 * 3600))});
                j.expenses_kopecks += amount;
                continue;
            }
            // One to three lines, weighted 60/30/10, never more than the number still allowed.
            const int n = std::min(left, 1 + r.weighted({60, 30, 10}));
            for (int l = 0; l < n; ++l) {
                const int cat = r.weighted({40, 20, 20, 10, 10});
                // Fuel costs 300 to 1500 roubles plus stray kopecks, equipment rental 4000 to
                // 12000 roubles, and the other categories 500 to 6000 roubles, all in whole
                // hundreds.
                const long long amount = cat == 0   ? r.between(300, 1500) * 100LL + r.below(100)
                                         : cat == 3 ? r.between(40, 120) * 10000LL
                                                    : r.between(5, 60) * 10000LL;
                const QStringList& comments = EXPENSE_COMMENTS[cat];
                lines.push_back({k, cat, amount, r.chance(0.85) ? r.pick(comments) : QString(),
                                 r.uuid(), stamp(j.date, r.between(9 * 3600, 21 * 3600))});
                j.expenses_kopecks += amount;
            }
        }
    }

    // ---- call outcomes for the earlier reminders; the recent ones wait for a call ----
    struct CallOutcome {
        // Index into the job vector. The job's client, id and next contact are read from there
        // when the outcome is written.
        int job;
        // The status text is also written to the result column. Empty strings mean the reminder
        // has not been processed.
        QString status, comment, processed_at, last_call_at;
        // 1 hides the reminder. It is set for kind 4 and for 3 % of the others.
        int hidden;
        QString uuid;
    };
    std::vector<CallOutcome> outcomes;
    {
        // Every job with a follow-up date that is not cancelled.
        std::vector<int> reminders;
        for (int k = 0; k < size.jobs; ++k) {
            const Job& j = jobs[static_cast<std::size_t>(k)];
            if (!j.next_contact.isEmpty() && j.status != QStringLiteral("Отменено"))
                reminders.push_back(k);
        }
        // ISO dates compare as strings in date order, so this puts the earliest follow-ups first.
        std::stable_sort(reminders.begin(), reminders.end(), [&](int a, int b) {
            return jobs[static_cast<std::size_t>(a)].next_contact <
                   jobs[static_cast<std::size_t>(b)].next_contact;
        });
        // Takes the earliest reminders with about 11 % to spare, so the outcomes fall among the
        // older ones. Asking for 900 gives 900 × 10 / 9 + 1 = 1001.
        const std::size_t window =
            std::min(reminders.size(), static_cast<std::size_t>(size.call_statuses * 10 / 9 + 1));
        std::vector<int> chosen(reminders.begin(),
                                reminders.begin() + static_cast<std::ptrdiff_t>(window));
        // Shuffles the window and keeps the requested number, then sorts by job index so outcomes
        // are written in job order.
        for (std::size_t i = chosen.size(); i > 1; --i)
            std::swap(chosen[i - 1],
                      chosen[static_cast<std::size_t>(r.below(static_cast<int>(i)))]);
        chosen.resize(std::min(chosen.size(), static_cast<std::size_t>(size.call_statuses)));
        std::sort(chosen.begin(), chosen.end());
        for (int k : chosen) {
            const Job& j = jobs[static_cast<std::size_t>(k)];
            // The call falls 0 to 5 days after the due date, never after today.
            const QDate call =
                std::min(QDate::fromString(j.next_contact, Qt::ISODate).addDays(r.below(6)), today);
            CallOutcome o{k, QString(), QString(), QString(), QString(), 0, r.uuid()};
            // Weights 45/30/10/5 pick one of four statuses. Kind 4 (10 %) leaves the outcome
            // unprocessed and hidden.
            const int kind = r.weighted({45, 30, 10, 5, 10});
            if (kind < 4) {
                o.status = QStringList{"Работа назначена", "Клиент отказался", "Не дозвонился",
                                       "Перезвонить позже"}
                               .at(kind);
                o.processed_at = stamp(call, r.between(9 * 3600, 20 * 3600));
                o.last_call_at = iso(call);
            }
            o.hidden = kind == 4 || r.chance(0.03) ? 1 : 0;
            if (r.chance(0.15)) o.comment = r.pick(CALL_COMMENTS);
            outcomes.push_back(o);
        }
    }

    // ---- photos: site pictures of some clients, "до/после" pictures of some jobs ----
    std::vector<QByteArray> pictures;
    // 48 variants, reused in turn for all photos, keep generation quick and still give the
    // pictures some variety.
    for (int i = 0; i < 48; ++i) pictures.push_back(jpeg_variant(r));

    // ---- write everything in one transaction with prepared statements ----
    const QSqlDatabase& db = storage->conn;
    {
        // One transaction for every insert. A throw from bind_exec leaves it uncommitted, so
        // nothing is written.
        Transaction tx(db);
        QSqlQuery qc = prepared(
            db,
            insert_sql(QStringLiteral("clients"),
                       {"id", "name", "phone", "phone2", "town", "address", "contact_method",
                        "contact_details", "next_contact", "note", "trees", "tree_count", "height",
                        "site_access", "created_at", "uuid", "updated_at", "archived_at"}));
        // Explicit ids are written, so job rows can refer to client ids known before the insert.
        for (const Client& c : clients)
            bind_exec(qc, {c.id, c.name, c.phone, c.phone2, c.town, c.address, c.contact_method,
                           c.contact_details, c.next_contact, c.note, c.trees, c.tree_count,
                           c.height, c.site_access, c.created_at, c.uuid, c.updated_at,
                           c.archived_at.isValid() ? c.archived_at : NULL_VALUE});
        QSqlQuery qj = prepared(db, insert_sql(QStringLiteral("jobs"), {"id",
                                                                        "client_id",
                                                                        "job_date",
                                                                        "status",
                                                                        "season",
                                                                        "work_type",
                                                                        "repeat_rule",
                                                                        "details",
                                                                        "price",
                                                                        "paid",
                                                                        "expenses",
                                                                        "payment_method",
                                                                        "next_contact",
                                                                        "comment",
                                                                        "created_at",
                                                                        "uuid",
                                                                        "price_kopecks",
                                                                        "paid_kopecks",
                                                                        "expenses_kopecks",
                                                                        "next_contact_reason",
                                                                        "work_type_uuid",
                                                                        "updated_at"}));
        for (const Job& j : jobs) {
            const auto wt = work_type_uuid.find(j.work_type);
            // Values follow the column list above one for one. The rouble columns are the kopeck
            // values divided by 100 and truncated.
            bind_exec(qj, {j.id,
                           clients[static_cast<std::size_t>(j.client)].id,
                           iso(j.date),
                           j.status,
                           j.season,
                           j.work_type,
                           j.repeat_rule,
                           j.details,
                           j.price_kopecks / 100,
                           j.paid_kopecks / 100,
                           j.expenses_kopecks / 100,
                           j.payment_method,
                           j.next_contact,
                           j.comment,
                           j.created_at,
                           j.uuid,
                           j.price_kopecks,
                           j.paid_kopecks,
                           j.expenses_kopecks,
                           j.reason,
                           wt == work_type_uuid.end() ? NULL_VALUE : QVariant(wt->second),
                           j.updated_at});
        }
        QSqlQuery qe = prepared(db, insert_sql(QStringLiteral("work_expenses"),
                                               {"uuid", "job_id", "category_id", "amount_kopecks",
                                                "comment", "created_at", "updated_at"}));
        // Legacy lines (category -1) get the catch-all category id, or NULL if none exists. The
        // others map through category_ids.
        for (const ExpenseLine& e : lines)
            bind_exec(
                qe, {e.uuid, jobs[static_cast<std::size_t>(e.job)].id,
                     e.category < 0 ? (other_category ? QVariant(other_category) : NULL_VALUE)
                                    : QVariant(category_ids[static_cast<std::size_t>(e.category)]),
                     e.amount, e.comment, e.created_at, e.created_at});
        QSqlQuery qs =
            prepared(db, insert_sql(QStringLiteral("call_statuses"),
                                    {"kind", "client_id", "job_id", "call_date", "status",
                                     "processed_at", "last_call_at", "result", "comment", "hidden",
                                     "uuid", "created_at", "updated_at"}));
        // Each outcome is written as a work call keyed by job and due date. The reminders update
        // below relies on this.
        for (const CallOutcome& o : outcomes) {
            const Job& j = jobs[static_cast<std::size_t>(o.job)];
            // Unprocessed outcomes have no processed stamp, so they take today at noon as their
            // created and updated time.
            const QString at = o.processed_at.isEmpty() ? stamp(today, 12 * 3600) : o.processed_at;
            bind_exec(qs, {QStringLiteral("Работа"), clients[static_cast<std::size_t>(j.client)].id,
                           j.id, j.next_contact, o.status, o.processed_at, o.last_call_at, o.status,
                           o.comment, o.hidden, o.uuid, at, at});
        }
        QSqlQuery qp = prepared(db, insert_sql(QStringLiteral("photos"),
                                               {"client_id", "file_path", "caption", "job_id",
                                                "uuid", "category", "created_at", "updated_at"}));
        // About 40 % of clients have photos. If none was drawn, client 0 is used, so at least one
        // client must exist.
        std::vector<int> photo_clients;
        for (int i = 0; i < size.clients; ++i)
            if (r.chance(0.4)) photo_clients.push_back(i);
        if (photo_clients.empty()) photo_clients.push_back(0);
        for (int p = 0; p < size.photos; ++p) {
            const Client& c =
                clients[static_cast<std::size_t>(photo_clients[static_cast<std::size_t>(
                    r.below(static_cast<int>(photo_clients.size())))])];
            // One folder per client id under the photo folder, created on demand for every photo.
            const QString dir = QDir(paths.PHOTO_DIR).filePath(QString::number(c.id));
            if (!QDir().mkpath(dir)) throw std::runtime_error("cannot create " + dir.toStdString());
            // 30 % of photos of clients with jobs belong to one of their jobs. The others are site
            // photos.
            const bool job_photo = !c.jobs.empty() && r.chance(0.3);
            const int k =
                job_photo
                    ? c.jobs[static_cast<std::size_t>(r.below(static_cast<int>(c.jobs.size())))]
                    : -1;
            // Job photos take the job's date, capped at today. Site photos take a day from the
            // client's since date up to yesterday.
            const QDate day = job_photo ? std::min(jobs[static_cast<std::size_t>(k)].date, today)
                                        : c.since.addDays(r.below(static_cast<int>(
                                              std::max<qint64>(1, c.since.daysTo(today)))));
            const int second = r.between(8 * 3600, 20 * 3600);
            const QString uuid = r.uuid();
            // Job photos get a uuid file name. Site photos get a camera-style stamp plus the photo
            // number, so names never collide within one client folder.
            const QString file =
                job_photo ? r.uuid() + QStringLiteral(".jpg")
                          : QDateTime(day, QTime(0, 0).addSecs(second))
                                    .toString(QStringLiteral("yyyyMMdd_HHmmss")) +
                                QStringLiteral("_%1.jpg").arg(p, 6, 10, QLatin1Char('0'));
            // The file is written before its row. A failure throws and rolls back the open
            // transaction, but files already written stay on disk.
            QFile out(QDir(dir).filePath(file));
            if (!out.open(QIODevice::WriteOnly) ||
                out.write(pictures[static_cast<std::size_t>(p) % pictures.size()]) < 0)
                throw std::runtime_error("cannot write " + out.fileName().toStdString());
            out.close();
            // Captions imitate camera and export names: half use IMG_ with the stamp, a quarter
            // DSC_ with a number, and a quarter photo_ with the date.
            const QString caption =
                r.chance(0.5) ? QDateTime(day, QTime(0, 0).addSecs(second))
                                    .toString(QStringLiteral("'IMG_'yyyyMMdd_HHmmss'.jpg'"))
                : r.chance(0.5)
                    ? QStringLiteral("DSC_%1.JPG").arg(r.below(10000), 4, 10, QLatin1Char('0'))
                    : QStringLiteral("photo_%1.jpg").arg(day.toString(Qt::ISODate));
            // Only job photos carry a before or after category, 90 % of them evenly split. The
            // rest stay NULL.
            const QVariant category =
                !job_photo ? NULL_VALUE
                : r.chance(0.9)
                    ? QVariant(r.chance(0.5) ? QStringLiteral("До") : QStringLiteral("После"))
                    : NULL_VALUE;
            // The stored path is relative, made of the client id and file name, matching the
            // folder the file was written to.
            bind_exec(qp, {c.id, QStringLiteral("Photos/%1/%2").arg(c.id).arg(file), caption,
                           job_photo ? QVariant(jobs[static_cast<std::size_t>(k)].id) : NULL_VALUE,
                           uuid, category, stamp(day, second), stamp(day, second)});
        }
        // Commits clients, jobs, expense lines, outcomes and photos together.
        tx.commit();
    }
    // Whatever the model expects beyond our rows (reminders rows, fills) comes from the program.
    portable_model::migrate(storage->conn);
    {
        // The reminders table mirrors the saved outcomes, as set_call_status keeps it.
        Transaction tx(db);
        // Copies each outcome's status, stamps, result and hidden flag onto the reminder row with
        // the same job and due date. It runs after migrate, which fills the reminders table.
        sql_exec(db,
                 QStringLiteral(
                     "UPDATE reminders SET status = s.status, processed_at = s.processed_at,"
                     " last_call_at = s.last_call_at, result = s.result, hidden = s.hidden, "
                     "updated_at = s.updated_at"
                     " FROM call_statuses s WHERE s.kind = 'Работа' AND s.job_id = reminders.job_id"
                     " AND s.call_date = reminders.due_date"));
        tx.commit();
    }

    // Counts come from the database rather than the in-memory vectors, so they reflect what was
    // actually stored.
    GeneratedCounts counts;
    counts.clients = count_of(db, QStringLiteral("SELECT COUNT(*) FROM clients"));
    counts.archived_clients = count_of(
        db, QStringLiteral("SELECT COUNT(*) FROM clients WHERE ifnull(archived_at, '') <> ''"));
    counts.jobs = count_of(db, QStringLiteral("SELECT COUNT(*) FROM jobs"));
    // Reminders are counted through the program's own query, not with a table count.
    counts.reminders = static_cast<long long>(storage->call_reminders().size());
    counts.photos = count_of(db, QStringLiteral("SELECT COUNT(*) FROM photos"));
    counts.expense_lines = count_of(db, QStringLiteral("SELECT COUNT(*) FROM work_expenses"));
    counts.call_statuses = count_of(db, QStringLiteral("SELECT COUNT(*) FROM call_statuses"));
    // Counts jobs whose kopeck total differs from the sum of their lines, or whose rouble column
    // is not the kopeck total divided by 100. Jobs without lines must have zero.
    const long long mismatched = count_of(
        db,
        QStringLiteral(
            "SELECT COUNT(*) FROM jobs j WHERE j.expenses_kopecks <>"
            " ifnull((SELECT SUM(amount_kopecks) FROM work_expenses e WHERE e.job_id = j.id), 0)"
            " OR j.expenses <> j.expenses_kopecks / 100"));
    // Any mismatch fails the whole run, after the data has already been committed.
    if (mismatched != 0)
        throw std::runtime_error("expense totals disagree with their lines for " +
                                 std::to_string(mismatched) + " jobs");
    storage.reset();  // closing the last connection folds the write-ahead log into the file
    // Elapsed time includes generation, writing, migration and the checks.
    counts.seconds = static_cast<double>(timer.elapsed()) / 1000.0;
    return counts;
}

namespace {

// One scene at a phone's resolution: a sky gradient over a textured ground, with grain that
// keeps the JPEG at a phone's size. The quality is searched so the file lands in 2..4 MB.
QByteArray library_scene(int scene) {
    // A phone-camera-sized frame, 4000 × 3000 pixels.
    constexpr int W = 4000, H = 3000;
    QImage image(W, H, QImage::Format_RGB32);
    // Each scene number gives its own xorshift seed, so a scene always renders the same pixels.
    std::uint64_t state = 0x9E3779B97F4A7C15ULL * static_cast<std::uint64_t>(scene + 1);
    // A 64-bit xorshift step, with one call per pixel.
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    // The horizon line lies at a third of the height plus (scene × 97) % 1000: 1000 for scene 0
    // and 1097 for scene 1.
    const int horizon = H / 3 + scene * 97 % (H / 3);
    for (int y = 0; y < H; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < W; ++x) {
            const std::uint64_t n = next();
            // Grain from −16 to 15, added to every channel, so the encoder cannot compress the
            // image away.
            const int grain = static_cast<int>(n & 31) - 16;
            int r, g, b;
            if (y < horizon) {
                // The sky brightens in red and green and loses some blue towards the horizon.
                r = 110 + y * 80 / horizon;
                g = 150 + y * 60 / horizon;
                b = 230 - y * 30 / horizon;
            } else {
                // Six bits of the same draw give the leaf brightness, so grain and leaf pattern
                // come from one random number.
                const int leaf = static_cast<int>((n >> 8) & 63);
                r = 40 + leaf + (x * (scene + 3) / W) * 6;
                g = 90 + leaf + ((x + y) % 211) / 4;
                b = 30 + leaf / 2;
            }
            // Clamped so grain cannot push a channel outside 0..255.
            line[x] = qRgb(std::clamp(r + grain, 0, 255), std::clamp(g + grain, 0, 255),
                           std::clamp(b + grain, 0, 255));
        }
    }
    // Encodes at a given quality into memory and throws on failure.
    auto encode = [&image](int quality) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(quality);
        if (!writer.write(image)) throw std::runtime_error("cannot encode a library picture");
        return bytes;
    };
    // The lower bound differs by scene: scene 0 aims for 2.1 MB and scene 5 for 2.1 MB + 1.25 MB.
    // The upper bound stays at 3.9 MB.
    const qint64 low = 2'100'000 + scene * 250'000 % 1'500'000, high = 3'900'000;
    int lo = 20, hi = 98;
    // Quality 98 is tried first. If that already lands in range, the search loop never runs.
    QByteArray best = encode(hi);
    // At most seven halving steps. Too large lowers the upper quality bound, and anything else
    // raises the lower one.
    for (int i = 0; i < 7 && (best.size() < low || best.size() > high); ++i) {
        const int q = (lo + hi) / 2;
        const QByteArray bytes = encode(q);
        if (bytes.size() > high)
            hi = q;
        else
            lo = q;
        // Keeps the last encoding even if it is still out of range after seven steps.
        best = bytes;
    }
    return best;
}

}  // namespace

// Writes count JPEG files named library_0001.jpg onward, cycling through up to six rendered
// scenes, and returns the total bytes written.
qint64 write_photo_library(const QString& folder, int count) {
    if (!QDir().mkpath(folder)) throw std::runtime_error("cannot create " + folder.toStdString());
    constexpr int SCENES = 6;
    std::vector<QByteArray> scenes;
    // Renders only as many scenes as needed. For count below six, i % 6 stays below count, so the
    // index stays in range.
    for (int s = 0; s < std::min(count, SCENES); ++s) scenes.push_back(library_scene(s));
    qint64 written = 0;
    for (int i = 0; i < count; ++i) {
        const QByteArray& scene = scenes[static_cast<std::size_t>(i % SCENES)];
        // A comment segment after the start marker makes every file distinct and still a JPEG.
        const QByteArray comment = QStringLiteral("Kronlist bench picture %1").arg(i).toLatin1();
        // The first two bytes of the scene are the JPEG start marker. The comment segment is
        // inserted right after them.
        QByteArray bytes = scene.left(2);
        bytes += '\xFF';
        bytes += '\xFE';
        // The segment length counts its own two bytes. A 24-character comment gives 26, written
        // high byte first.
        const int length = static_cast<int>(comment.size()) + 2;
        bytes += static_cast<char>(length >> 8);
        bytes += static_cast<char>(length & 0xFF);
        bytes += comment;
        bytes += scene.mid(2);
        QFile file(QDir(folder).filePath(
            QStringLiteral("library_%1.jpg").arg(i + 1, 4, 10, QLatin1Char('0'))));
        // A short write also counts as a failure, not just a failed open.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write " + file.fileName().toStdString());
        // Counts the bytes of each file including its comment segment, so the total is slightly
        // larger than six scenes' sizes suggest.
        written += bytes.size();
    }
    return written;
}

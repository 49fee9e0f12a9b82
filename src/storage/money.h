#pragma once
// What the income and expenses page and the money CSV read: the money sums of a period, summed
// in kopecks by SQL, and the jobs with their rouble figures as typed records.
#include <QString>
#include <QVector>
#include <optional>

#include "app/values.h"

struct MoneyTotals {
    long long job_count = 0;
    long long received_kopecks = 0;  // paid
    long long expenses_kopecks = 0;
    // Price minus paid per job, a job's term never below 0 (overpayment lowers no other debt).
    long long debt_kopecks = 0;
    long long net_kopecks() const { return money_difference(received_kopecks, expenses_kopecks); }
};

struct MoneyJob {
    long long id = 0;
    QString job_date;  // as stored
    QString client_name;
    QString work_type;
    QString status;
    QString payment_method;
    // Whole roubles, a fraction cut toward zero; nullopt when the column is NULL.
    std::optional<long long> price;
    std::optional<long long> paid;
    std::optional<long long> expenses;

    long long net_roubles() const {
        return money_difference(paid.value_or(0), expenses.value_or(0));
    }
    bool operator==(const MoneyJob&) const = default;
};

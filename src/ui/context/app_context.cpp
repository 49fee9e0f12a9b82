#include "ui/context/app_context.h"

#include "storage/storage.h"

AppContext::AppContext(QObject* parent) : QObject(parent), storage_(std::make_unique<Storage>()) {}

AppContext::~AppContext() = default;

void AppContext::announce(const DataChange& change) {
    Q_EMIT changed(change);
    Q_EMIT settled(change);
}

void AppContext::announce_data_replaced() {
    Q_EMIT data_replaced();
    announce_everything();
}

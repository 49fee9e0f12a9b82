#pragma once
// Settings that belong to this computer rather than to the data: whether and where automatic
// copies are made and when the last one was. A restore brings another computer's data, so it
// keeps these as they were here, as it keeps this computer's data folder.
#include <QString>
#include <map>
#include <optional>

class Storage;

// Each key with its value here, or nothing when this database does not hold it.
using MachineSettings = std::map<QString, std::optional<QString>>;

MachineSettings read_machine_settings(Storage& storage);
// The same read from a database file that may be damaged (read-only, no store); nothing when
// its settings cannot be read at all.
std::optional<MachineSettings> read_machine_settings(const QString& db_file);
// Writes them into the store's database: a value is set, an absent key removed.
void keep_machine_settings(Storage& storage, const MachineSettings& kept);

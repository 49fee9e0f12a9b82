#pragma once
// The sub-commands themselves; command_line.cpp parses, starts the data and dispatches here.
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

class Storage;

namespace cli {

enum Exit { EXIT_OK = 0, EXIT_FAILED = 1, EXIT_USAGE = 2 };

// What a command may do to the data root: nothing (a file only), read it, or change it.
enum class Access { None, Read, Write };

// One run of a command: its file arguments, its options, the streams, and the store, opened on
// first use (so a command that fails its own checks first never touches the data).
struct Invocation {
    QStringList args;
    const QCommandLineParser* parser = nullptr;
    QTextStream* out = nullptr;
    QTextStream* err = nullptr;
    std::function<Storage&()> storage;
    // Takes the data lock (and settles what a killed run left) without opening the database;
    // false when another process holds it.
    std::function<bool()> lock_data;

    bool is_set(const QString& option) const { return parser->isSet(option); }
};

// True when text is the program's own words for the user (Russian), not the system's.
bool for_the_user(const QString& text);

int backup_command(Invocation& in);
int inspect_command(Invocation& in);
int restore_command(Invocation& in);
int import_web_command(Invocation& in);
int check_command(Invocation& in);
int export_money_command(Invocation& in);
int export_document_command(Invocation& in);
int export_calendar_command(Invocation& in);
int paper_command(Invocation& in);
int papers_command(Invocation& in);
int import_clients_command(Invocation& in);
int export_contacts_command(Invocation& in);

}  // namespace cli

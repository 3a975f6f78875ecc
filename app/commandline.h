#pragma once

// The command line: no argument drills the program's own folder, one names a
// question file to drill at once or a folder to list instead. Read before
// any Qt application exists, so --help, --version and a bad argument need no
// display and open no window.

#include <QByteArray>
#include <QList>
#include <QString>

struct CommandLine {
    enum class Action {
        ListProgramFolder, // no argument
        DrillFile,         // folder and fileName
        ListFolder,        // folder
        Exit,              // print output and error, end with exitStatus
    };
    Action action = Action::ListProgramFolder;
    QByteArray folder;   // absolute and without links
    QByteArray fileName; // the bare name in folder
    QString output;      // for standard output
    QString error;       // for standard error
    int exitStatus = 0;
};

// The name the program is started by; its messages on standard error begin
// with it.
inline const QString ProgramCommand = QStringLiteral("velkaro");

// The arguments as the bytes the program was given, the program's own name
// first; a path keeps its bytes, valid UTF-8 or not.
CommandLine readCommandLine(const QList<QByteArray> &arguments);

// The exit status of a command line that cannot be used as it stands (an
// unknown option, one argument too many) and of one naming a path that cannot
// be drilled or listed.
constexpr int UsageStatus = 2;
constexpr int PathStatus = 1;
// The exit status when the help or the version cannot be written (a full
// disk, a closed output).
constexpr int OutputStatus = 1;

// Writes an Exit command line's output and error and gives the status to end
// with: a write that fails is said on standard error and ends with
// OutputStatus, not with the success of the command line itself.
int writeCommandLineResult(const CommandLine &command);

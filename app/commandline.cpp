/*
 * Turns the program's raw argument bytes into one CommandLine value and, when that value asks for
 * an exit, writes its texts and works out the final status. Help, version and errors become Exit
 * values through exitWith, so reading decides and writeCommandLineResult prints. A path crosses
 * the Qt parser as Latin-1 text, turns back into bytes for resolvePath, and goes through
 * displayName for messages.
 */
#include "app/commandline.h"

#include "drillfile/paths.h"
#include "drillfile/shownname.h"

#include <QCommandLineParser>
#include <QStringList>

#include <cerrno>
#include <cstdio>

namespace {

QString versionText()
{
    // VELKARO_VERSION must be a string literal: it is joined to its neighbours at compile time.
    return QStringLiteral("VELKARO! " VELKARO_VERSION "\n");
}
QString tryHelp()
{
    return QStringLiteral("Try \"velkaro --help\" for how to use it.\n");
}

QString quoted(const QByteArray &path)
{
    return u'"' + drillfile::displayName(path) + u'"';
}

QString pathProblem(const QByteArray &path, const drillfile::NamedPath &named)
{
    const QString shown = quoted(path);
    switch (named.kind) {
    case drillfile::PathKind::Missing:
        // ENOTDIR means that a part before the last is no folder, as in "notes.txt/a" with
        // notes.txt a file. Other errors leave open whether the path exists, so the text below
        // does not deny it.
        if (named.error == ENOENT || named.error == ENOTDIR)
            return QStringLiteral("There is no file or folder %1.").arg(shown);
        // Both texts go in through one arg call: with chained calls a "%2" inside a file name
        // would be taken for the second place.
        return QStringLiteral("%1 cannot be looked at: %2.").arg(shown, qt_error_string(named.error));
    case drillfile::PathKind::Other:
        return QStringLiteral("%1 is neither a file nor a folder.").arg(shown);
    case drillfile::PathKind::File:
        return QStringLiteral("The file %1 cannot be read: %2.").arg(shown, qt_error_string(named.error));
    case drillfile::PathKind::Folder:
        return QStringLiteral("The folder %1 cannot be read: %2.").arg(shown, qt_error_string(named.error));
    }
    // The switch has no default, so a compiler can warn when a new PathKind is not handled.
    return QString();
}

CommandLine exitWith(int status, const QString &output, const QString &error)
{
    CommandLine command;
    command.action = CommandLine::Action::Exit;
    command.exitStatus = status;
    command.output = output;
    command.error = error;
    return command;
}

CommandLine usageError(const QString &problem)
{
    return exitWith(UsageStatus, QString(),
                    ProgramCommand + QStringLiteral(": ") + problem + u'\n' + tryHelp());
}

} // namespace

CommandLine readCommandLine(const QList<QByteArray> &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("VELKARO! asks the questions of a question file and judges the answers you type.\n"
                       "Without an argument it lists the question files of its own folder."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and end."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and end."));
    // "-platform" and kin are Qt's options, which a program of its own does not take: one unknown option.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("FILE | FOLDER"),
                                 QStringLiteral("A question file to drill at once, or a folder whose "
                                                "question files to list instead."),
                                 QStringLiteral("[FILE | FOLDER]"));

    // Latin-1 maps each byte to one character and back, so a path keeps
    // its bytes through the parser whatever its encoding.
    QStringList texts;
    for (const QByteArray &argument : arguments)
        texts.append(QString::fromLatin1(argument));
    // The parser skips the first entry as the program's name, so even an empty argument list needs
    // one.
    if (texts.isEmpty())
        texts.append(ProgramCommand);

    // Unlike process(), parse() leaves printing and exiting to the caller. An error here wins even
    // when --help is also given.
    if (!parser.parse(texts))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        // Parsed before the application exists, the parser cannot know the program's name.
        QString text = parser.helpText();
        text.replace(QStringLiteral("<executable_name>"), ProgramCommand);
        return exitWith(0, text, QString());
    }
    if (parser.isSet(version))
        return exitWith(0, versionText(), QString());

    // Paths come after the options, so "velkaro --help a b" shows the help with status 0.
    const QStringList paths = parser.positionalArguments();
    if (paths.isEmpty())
        return CommandLine();
    // For "a b c" the message names b, the first one too many.
    if (paths.size() > 1) {
        return usageError(QStringLiteral("One file or folder at most; %1 is one too many.")
                              .arg(quoted(paths.at(1).toLatin1())));
    }

    const QByteArray path = paths.first().toLatin1();
    const drillfile::NamedPath named = drillfile::resolvePath(path);
    // Missing is not tested by name: it is caught through its nonzero error. Without one it would
    // reach the else below and be listed as a folder.
    if (named.kind == drillfile::PathKind::Other || named.error != 0) {
        return exitWith(PathStatus, QString(),
                        ProgramCommand + QStringLiteral(": ") + pathProblem(path, named) + u'\n');
    }

    CommandLine command;
    command.folder = named.folder;
    if (named.kind == drillfile::PathKind::File) {
        command.action = CommandLine::Action::DrillFile;
        command.fileName = named.fileName;
    } else {
        command.action = CommandLine::Action::ListFolder;
    }
    return command;
}

int writeCommandLineResult(const CommandLine &command)
{
    // An empty output, as with a usage error, passes as written: 0 bytes asked, 0 written.
    const QByteArray output = command.output.toLocal8Bit();
    // The output is buffered: a full device tells only when it is flushed.
    const bool written =
        std::fwrite(output.constData(), 1, std::size_t(output.size()), stdout) == std::size_t(output.size())
        && std::fflush(stdout) == 0;
    // Saved at once, since the fputs below may change errno. It has a meaning only when written is
    // false.
    const int writeError = errno;
    std::fputs(command.error.toLocal8Bit().constData(), stderr);
    if (written)
        return command.exitStatus;
    const QString problem = ProgramCommand + QStringLiteral(": Standard output cannot be written: ")
                            + qt_error_string(writeError) + QStringLiteral(".\n");
    std::fputs(problem.toLocal8Bit().constData(), stderr);
    // A failed write turns status 0 into OutputStatus, while a usage error keeps its 2.
    return command.exitStatus != 0 ? command.exitStatus : OutputStatus;
}

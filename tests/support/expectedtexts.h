#pragma once

// Every text a user sees that a test expects, read from expectedtexts.txt
// beside this header, which the Python probes and the shell scripts read too;
// its head tells the form. A name it lacks, an escape it does not know or a
// placeholder left without a value ends the test at once.
//
// Inside a message box text the program breaks lines with CR (13); a box on
// screen shows them as LF, which `shownInBox` gives.

#include <QChar>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <initializer_list>

#ifndef VELKARO_EXPECTED_TEXTS
#error "VELKARO_EXPECTED_TEXTS names expectedtexts.txt (velkaro_add_test sets it)"
#endif

namespace expected {

namespace detail {

// The texts by name, as the file writes them.
inline const QHash<QString, QString> &written()
{
    static const QHash<QString, QString> texts = [] {
        QFile file(QStringLiteral(VELKARO_EXPECTED_TEXTS));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", VELKARO_EXPECTED_TEXTS);
        QHash<QString, QString> read;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            const qsizetype tab = line.indexOf('\t');
            if (tab <= 0)
                qFatal("expectedtexts.txt: no name and Tab in \"%s\"", line.constData());
            const QString name = QString::fromUtf8(line.left(tab));
            if (read.contains(name))
                qFatal("expectedtexts.txt: %s twice", qPrintable(name));
            read.insert(name, QString::fromUtf8(line.mid(tab + 1)));
        }
        return read;
    }();
    return texts;
}

} // namespace detail

// The text written under `name`, its escapes undone and %1 … %9 filled from
// `args` in one pass.
inline QString text(const char *name, std::initializer_list<QString> args = {})
{
    const auto found = detail::written().constFind(QLatin1String(name));
    if (found == detail::written().constEnd())
        qFatal("expectedtexts.txt has no text %s", name);
    const QString &raw = *found;
    const QStringList values(args);
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        const QChar next = i + 1 < raw.size() ? raw[i + 1] : QChar();
        if (c == u'\\') {
            switch (next.unicode()) {
            case u'r':
                out += QChar(13);
                break;
            case u'n':
                out += QChar(10);
                break;
            case u't':
                out += QChar(9);
                break;
            case u's':
                out += QChar(32);
                break;
            case u'\\':
                out += u'\\';
                break;
            default:
                qFatal("expectedtexts.txt: %s has an unknown escape", name);
            }
            ++i;
        } else if (c == u'%' && next >= u'1' && next <= u'9') {
            const qsizetype index = next.unicode() - u'1';
            if (index >= values.size())
                qFatal("expectedtexts.txt: %s wants more than %lld values", name, qlonglong(values.size()));
            out += values[index];
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

inline QString num(qint64 value)
{
    return QString::number(value);
}

// The drill's feedback in Text1.
inline const QString Right = text("Right");
inline const QString WrongTryAgain = text("WrongTryAgain");
inline const QString WrongShowAnswer = text("WrongShowAnswer");
inline const QString TryNext = text("TryNext");
inline const QString AllTried = text("AllTried");
inline const QString YouGot = text("YouGot");
inline const QString ExtraPointsAsBonus = text("ExtraPointsAsBonus");
inline const QString RepetitionNote = text("RepetitionNote");

inline QString rightFeedback(int extraPoints)
{
    return text("rightFeedback", {num(extraPoints)});
}

// The question as Text1 shows it, with its number.
inline QString questionForm(const QString &question, int number)
{
    return text("questionForm", {question, num(number)});
}

// The pieces of the pass summary, in the order Text1 shows them.
inline const QString MissesLead = text("MissesLead");
inline const QString TimeLead = text("TimeLead");
inline const QString BonusLead = text("BonusLead");
inline const QString BonusTail = text("BonusTail");
inline const QString TotalLead = text("TotalLead");

inline QString summary(qint64 misses, qint64 seconds, qint64 bonus, qint64 total)
{
    return text("summary", {num(misses), num(seconds), num(bonus), num(total)});
}

// The counters of the bottom row.
inline QString askedCounter(int asked)
{
    return text("askedCounter", {num(asked)});
}
// The progress caption up to its percentage.
inline QString progressLead(int done, int total)
{
    return text("progressLead", {num(done), num(total)});
}
inline QString progress(int done, int total, const QString &percent)
{
    return text("progress", {num(done), num(total), percent});
}
// What the loader writes into Label7 before the first question shows.
inline QString loadedCount(int total)
{
    return text("loadedCount", {num(total)});
}

// MAINFORM.
inline const QString MainCaption = text("MainCaption");
inline const QString ScoreHeading = text("ScoreHeading");
inline const QString TimeHeading = text("TimeHeading");
inline const QString ProgressHeading = text("ProgressHeading");
inline const QString Option1Caption = text("Option1Caption");
inline const QString Option2Caption = text("Option2Caption");
inline const QString Option3Caption = text("Option3Caption");
inline const QString ExitCaption = text("ExitCaption");
inline const QString OkCaption = text("OkCaption");

// MAINFORM's menus.
inline const QString FileMenu = text("FileMenu");
inline const QString OpenItem = text("OpenItem");
inline const QString EndItem = text("EndItem");
inline const QString ConfigMenu = text("ConfigMenu");
inline const QString PauseLengthItem = text("PauseLengthItem");
inline const QString CopyrightItem = text("CopyrightItem");

// The pause-length input box and its three outcomes.
inline const QChar BoxBreak(13);
inline const QString PauseLengthTitle = text("PauseLengthTitle");
inline const QString PauseLengthPrompt = text("PauseLengthPrompt");
inline const QString CancelCaption = text("CancelCaption");

inline QString pauseLengthChanged(int seconds)
{
    return text("pauseLengthChanged", {num(seconds)});
}
inline QString pauseLengthNotChanged(int seconds)
{
    return text("pauseLengthNotChanged", {num(seconds)});
}
inline const QString PauseLengthOutOfRange = text("PauseLengthOutOfRange");

// The about box, and its lines.
inline QString about()
{
    return text("about");
}
inline const QStringList AboutLines = about().split(BoxBreak);

// A message box text as it shows on screen.
inline QString shownInBox(QString text)
{
    text.replace(BoxBreak, u'\n');
    return text;
}

// SELECTFILE.
inline const QString SelectCaption = text("SelectCaption");
inline const QString SelectHeading = text("SelectHeading");
inline QString selectDescription(const QString &folder)
{
    return text("selectDescription", {folder});
}
inline const QString FileListDescription = text("FileListDescription");
inline const QString FileListToolTip = text("FileListToolTip");
inline const QString OpenFileTitle = text("OpenFileTitle");
inline const QString OpenFolderTitle = text("OpenFolderTitle");
inline const QString FolderNotFound = text("FolderNotFound");
inline const QString FolderNoPermission = text("FolderNoPermission");
inline QString folderUnreadable(const QString &systemError)
{
    return text("folderUnreadable", {systemError});
}
inline const QString FolderEmpty = text("FolderEmpty");
inline const QString FolderClickToRetry = text("FolderClickToRetry");
inline QString folderProblem(const QString &reason, const QString &folder)
{
    return text("folderProblem", {reason, folder});
}

// The loader's refusals: a head naming the file, a CR, the reason.
inline QString refusal(const QString &shownName, const QString &reason)
{
    return text("refusal", {shownName, reason});
}
inline const QString FileNotFound = text("FileNotFound");
inline const QString FileNoPermission = text("FileNoPermission");
inline QString fileUnreadable(const QString &systemError)
{
    return text("fileUnreadable", {systemError});
}
inline const QString NotRegularFile = text("NotRegularFile");
inline const QString FileTooLarge = text("FileTooLarge");
// `encoding` is "Shift-JIS", "UTF-8" or "UTF-16".
inline QString badByte(int line, const QString &encoding)
{
    return text("badByte", {num(line), encoding});
}
inline QString nulCharacter(int line)
{
    return text("nulCharacter", {num(line)});
}
// In a file with its byte-order mark: no advice about a missing one.
inline QString nulCharacterInText(int line)
{
    return text("nulCharacterInText", {num(line)});
}
// `from` and `to` are "Shift-JIS" or "UTF-8".
inline QString encodingChanges(int line, const QString &from, const QString &to)
{
    return text("encodingChanges", {num(line), from, to});
}
inline const QString Utf32NotRead = text("Utf32NotRead");
inline QString noTab(int line)
{
    return text("noTab", {num(line)});
}
inline const QString NoRecords = text("NoRecords");
inline QString tooManyRecords(int line)
{
    return text("tooManyRecords", {num(line)});
}
inline QString questionTooLong(int line)
{
    return text("questionTooLong", {num(line)});
}
inline QString answerTooLong(int line)
{
    return text("answerTooLong", {num(line)});
}
inline const QString OutOfMemory = text("OutOfMemory");

// The command line's output and messages; a shown path is the list's form of it.
inline const QString CommandLineHelp = text("CommandLineHelp");
inline const QString CommandLineVersion = text("CommandLineVersion");
inline const QString TryHelp = text("TryHelp");
inline QString unknownOption(const QString &option)
{
    return text("unknownOption", {option});
}
inline QString oneTooMany(const QString &shownPath)
{
    return text("oneTooMany", {shownPath});
}
inline QString noSuchPath(const QString &shownPath)
{
    return text("noSuchPath", {shownPath});
}
inline QString pathNotLookedAt(const QString &shownPath, const QString &systemError)
{
    return text("pathNotLookedAt", {shownPath, systemError});
}
inline QString neitherFileNorFolder(const QString &shownPath)
{
    return text("neitherFileNorFolder", {shownPath});
}
inline QString fileCannotBeRead(const QString &shownPath, const QString &systemError)
{
    return text("fileCannotBeRead", {shownPath, systemError});
}
inline QString folderCannotBeRead(const QString &shownPath, const QString &systemError)
{
    return text("folderCannotBeRead", {shownPath, systemError});
}
inline QString outputCannotBeWritten(const QString &systemError)
{
    return text("outputCannotBeWritten", {systemError});
}
// `told` is NoDisplaySet or what the settings say, each a displaySetting.
inline QString noDisplay(const QString &told)
{
    return text("noDisplay", {told});
}
inline QString displaySetting(const QString &variable, const QString &shownValue)
{
    return text("displaySetting", {variable, shownValue});
}
inline const QString NoDisplaySet = text("NoDisplaySet");

} // namespace expected

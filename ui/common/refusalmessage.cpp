/*
 * Words the refusal of a question file: a heading with the file's shown name, then a reason picked
 * by the problem the loader reported, for some problems followed by a line of advice. The parts
 * are joined by carriage returns, which showMessage turns into line breaks. Without a problem the
 * result is a null string.
 */
#include "ui/common/refusalmessage.h"

#include "drillfile/shownname.h"
#include "ui/common/refusaltexts.h"

#include <cerrno>

namespace ui {

using namespace drillfile;

namespace {

QString encodingName(Encoding encoding)
{
    // ShiftJis leaves the switch for the final return, so that every path returns a name.
    switch (encoding) {
    case Encoding::ShiftJis:
        break;
    case Encoding::Utf8:
        return refusaltext::Utf8Name;
    case Encoding::Utf16:
        return refusaltext::Utf16Name;
    }
    return refusaltext::ShiftJisName;
}

} // namespace

QString refusalMessage(const QByteArray &fileName, const Loaded &loaded)
{
    const QChar cr(13);
    QString reason;
    // With no default case, a Problem added without a case here would give the heading and an
    // empty reason.
    switch (loaded.problem) {
    case Problem::None:
        return QString();
    case Problem::CannotOpen:
        // ENOTDIR means that a folder in the path is really something else, so the file cannot be
        // there either.
        if (loaded.systemErrno == ENOENT || loaded.systemErrno == ENOTDIR)
            reason = refusaltext::NotFound;
        else if (loaded.systemErrno == EACCES || loaded.systemErrno == EPERM)
            reason = refusaltext::NoPermission;
        else if (!loaded.systemError.isEmpty())
            reason = refusaltext::ReadFailedBecause.arg(loaded.systemError);
        else
            reason = refusaltext::ReadFailed;
        break;
    case Problem::NotRegularFile:
        reason = refusaltext::NotRegularFile;
        break;
    case Problem::TooLarge:
        reason = refusaltext::TooLarge;
        break;
    case Problem::BadEncoding:
        if (loaded.line > 0)
            reason = refusaltext::BadByte.arg(loaded.line).arg(encodingName(loaded.encoding));
        else
            reason = refusaltext::CannotConvert.arg(encodingName(loaded.encoding));
        break;
    case Problem::EncodingChanges:
        reason = refusaltext::EncodingChanges.arg(
                     QString::number(loaded.line), encodingName(loaded.encoding),
                     encodingName(loaded.encoding == Encoding::Utf8 ? Encoding::ShiftJis : Encoding::Utf8))
                 + cr + refusaltext::SaveInOneEncoding;
        break;
    case Problem::NulCharacter:
        // A file with its mark is text in a known encoding: no advice about a missing mark.
        if (loaded.encoding == Encoding::Utf16)
            reason = refusaltext::NulCharacterInText.arg(loaded.line);
        else
            reason = refusaltext::NulCharacter.arg(loaded.line) + cr + refusaltext::SaveAgain;
        break;
    case Problem::Utf32:
        reason = refusaltext::Utf32 + cr + refusaltext::SaveAgainWithUtf16;
        break;
    case Problem::NoTab:
        reason = refusaltext::NoTab.arg(loaded.line) + cr + refusaltext::SeparateByTab;
        break;
    case Problem::NoRecords:
        reason = refusaltext::NoRecords;
        break;
    case Problem::TooManyRecords:
        // Each arg fills the lowest place left, so the order matters: with a limit of 100 they get
        // 100, the line and 101.
        reason = refusaltext::TooManyRecords.arg(MaxRecords).arg(loaded.line).arg(MaxRecords + 1);
        break;
    case Problem::QuestionTooLong:
    case Problem::AnswerTooLong:
        reason = refusaltext::FieldTooLong.arg(loaded.line)
                     .arg(loaded.problem == Problem::QuestionTooLong ? refusaltext::QuestionField
                                                                     : refusaltext::AnswerField)
                     .arg(MaxFieldLength);
        break;
    case Problem::OutOfMemory:
        reason = refusaltext::OutOfMemory;
        break;
    }
    // The reason is appended after arg has run, so a percent sign in it is not taken for a place.
    return refusaltext::Heading.arg(displayName(fileName)) + cr + reason;
}

} // namespace ui

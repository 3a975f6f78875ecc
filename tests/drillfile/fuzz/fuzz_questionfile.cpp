// libFuzzer target: any bytes go in, records or a refusal come out, and the
// result always keeps the loader's promises.

#include "drillfile/questionfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "broken invariant: %s\n", what);
        std::abort();
    }
}

bool holdsAny(QStringView text, const char16_t *chars)
{
    for (const QChar c : text) {
        for (const char16_t *p = chars; *p; ++p) {
            if (c == QChar(*p))
                return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace drillfile;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const Loaded loaded = parseQuestionBytes(bytes);
    const Records &records = loaded.records;

    require(records.questions.size() == records.answers.size(), "as many answers as questions");
    require(records.questions.at(0).isEmpty(), "question 0 empty");
    require(records.answers.at(0).isEmpty(), "answer 0 empty");

    if (loaded.problem == Problem::None) {
        require(records.problem == Problem::None, "split agrees with the result");
        require(loaded.line == 0, "no line without a problem");
        require(records.count() >= 1 && records.count() <= MaxRecords, "record count in range");
        for (qsizetype i = 1; i < records.questions.size(); ++i) {
            require(!holdsAny(records.questions.view(i), u"\t\r\n"), "no Tab, CR or LF in a question");
            require(!holdsAny(records.answers.view(i), u"\r\n"), "no CR or LF in an answer");
            require(records.questions.view(i).size() <= MaxFieldLength
                        && records.answers.view(i).size() <= MaxFieldLength,
                    "no field longer than the window shows quickly");
            require(!records.questions.view(i).contains(QChar(0))
                        && !records.answers.view(i).contains(QChar(0)),
                    "no NUL in a field");
        }
    } else {
        require(records.count() == 0, "a refusal holds no records");
        const bool needsLine =
            loaded.problem == Problem::NoTab || loaded.problem == Problem::BadEncoding
            || loaded.problem == Problem::NulCharacter || loaded.problem == Problem::TooManyRecords
            || loaded.problem == Problem::QuestionTooLong || loaded.problem == Problem::AnswerTooLong;
        require(needsLine ? loaded.line >= 1 : loaded.line == 0, "a line exactly where one applies");
        require(!refusalMessage("f.txt", loaded).isEmpty(), "a refusal has a message");
    }

    // Nothing global: the same bytes give the same result.
    const Loaded again = parseQuestionBytes(bytes);
    require(again.problem == loaded.problem && again.line == loaded.line
                && again.records.questions == records.questions && again.records.answers == records.answers,
            "parsing is repeatable");
    return 0;
}

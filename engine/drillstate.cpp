/*
 * Keeps the marks of one pass: complete() does no check itself, so completable() must hold first
 * or DoneCount would count a question twice.
 */
#include "engine/drillstate.h"

void PassRecord::start(int totalQ)
{
    // Slot 0 is unused, so 3 questions take 4 marks.
    QState.assign(std::size_t(totalQ) + 1, QuestionMark::Open);
    QState[0] = QuestionMark::NoValue;
    DoneCount = 0;
    Presentations = 0;
}

bool PassRecord::completable(int index) const
{
    return presentedAny() && index >= 1 && std::size_t(index) < QState.size()
           && QState[static_cast<std::size_t>(index)] == QuestionMark::Open;
}

void PassRecord::complete(int index)
{
    QState[static_cast<std::size_t>(index)] = QuestionMark::Done;
    ++DoneCount;
}

#include "engine/drillstate.h"

void PassRecord::start(int totalQ)
{
    QState.assign(std::size_t(totalQ) + 1, Token::Yes);
    QState[0] = Token::NoValue;
    DoneList.assign(1, 0);
    DoneList.reserve(std::size_t(totalQ) + 1);
    DoneCount = 0;
    Presentations = 0;
}

bool PassRecord::completable(int index) const
{
    return presentedAny() && index >= 1 && std::size_t(index) < QState.size()
           && QState[static_cast<std::size_t>(index)] == Token::Yes;
}

void PassRecord::complete(int index)
{
    QState[static_cast<std::size_t>(index)] = Token::No;
    ++DoneCount;
    DoneList.push_back(index);
}

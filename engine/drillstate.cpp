#include "drillstate.h"

namespace {

QString entry(const DrillState &state, int index)
{
    return index < state.MsgTable.size() ? state.MsgTable.at(index) : QString();
}

} // namespace

QString tokenText(const DrillState &state, Token token)
{
    switch (token) {
    case Token::Yes:
        return entry(state, Msg::Yes);
    case Token::No:
        return entry(state, Msg::No);
    case Token::NoValue:
        break;
    }
    return QString();
}

QString modeText(const DrillState &state, DrillMode mode)
{
    switch (mode) {
    case DrillMode::Normal:
        return entry(state, Msg::Normal);
    case DrillMode::TryAgain:
        return entry(state, Msg::TryAgain);
    case DrillMode::SpeedyCheck:
        return entry(state, Msg::SpeedyCheck);
    case DrillMode::NoValue:
        break;
    }
    return QString();
}

/*
 * Turns the text typed into the pause-length box into a new WaitSec and puts together the messages
 * the window shows. changeWaitSec hands the text to readNumber, which folds full-width characters,
 * checks the form by hand and only then converts it. The state is written in one place, after both
 * the form and the range have passed, so a refused input leaves the old pause in force.
 */
#include "engine/menucommands.h"

#include "engine/drilltexts.h"

#include <charconv>
#include <cmath>
#include <string>

namespace menu {

using drilltext::LineBreak;

namespace {

// More digits than a double holds exactly are refused rather than rounded.
constexpr int MaxDigits = 15;
constexpr double MaxWaitSec = 10.0;

QString waitSecText(const DrillState &state)
{
    return QString::number(state.WaitSec);
}

// Full-width digits, sign, point and blank as the input method types them.
char16_t halfWidth(char16_t c)
{
    // The ten full-width digits are consecutive, so the offset carries over: U+FF13 lies 3 after
    // U+FF10 and becomes '3'.
    if (c >= u'\uFF10' && c <= u'\uFF19')
        return char16_t(u'0' + (c - u'\uFF10'));
    switch (c) {
    case u'\uFF0B':
        return u'+';
    case u'\uFF0D':
        return u'-';
    case u'\uFF0E':
        return u'.';
    case u'\u3000':
        return u' ';
    default:
        return c;
    }
}

} // namespace

QString waitSecPrompt()
{
    return drilltext::WaitSecPrompt;
}

QString waitSecTitle()
{
    return drilltext::WaitSecTitle;
}

QString waitSecDefault(const DrillState &state)
{
    return waitSecText(state);
}

std::optional<double> readNumber(const QString &typed)
{
    std::string ascii;
    ascii.reserve(std::size_t(typed.size()));
    for (QChar ch : typed) {
        const char16_t c = halfWidth(ch.unicode());
        // After folding, a character outside ASCII refuses the whole text, which also keeps the
        // cast to char from losing bits.
        if (c >= 0x80)
            return std::nullopt;
        ascii += char(c);
    }

    // Empty or blank-only text has no first character and is refused. A blank between digits is
    // not trimmed and fails in the loop below.
    const std::size_t first = ascii.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::nullopt;
    const std::size_t end = ascii.find_last_not_of(' ') + 1;
    std::size_t pos = first;

    bool negative = false;
    if (ascii[pos] == '+' || ascii[pos] == '-') {
        negative = ascii[pos] == '-';
        ++pos;
    }
    // The sign is kept apart because from_chars does not accept a plus.
    const std::size_t numberStart = pos;
    int digits = 0;
    int intDigits = 0;
    bool point = false;
    for (; pos < end; ++pos) {
        const char c = ascii[pos];
        if (c >= '0' && c <= '9') {
            ++digits;
            if (!point)
                ++intDigits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    // A lone sign or point has no digit. Leading zeros count towards the limit too.
    if (digits == 0 || digits > MaxDigits)
        return std::nullopt;

    // from_chars wants at least one digit before the point and ignores the locale.
    std::string plain = ascii.substr(numberStart, end - numberStart);
    if (intDigits == 0)
        plain.insert(plain.begin(), '0');
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (ec != std::errc() || ptr != plain.data() + plain.size())
        return std::nullopt;
    return negative ? -value : value;
}

QString changeWaitSec(DrillState &state, const QString &typed)
{
    const std::optional<double> value = readNumber(typed);
    if (!value) {
        return drilltext::NotANumber + LineBreak + drilltext::WaitSecUnchanged + LineBreak
               + drilltext::CurrentWaitSec + waitSecText(state) + drilltext::Seconds;
    }
    // The range is tested before rounding: 9.6 is taken and gives 10, while 10.2 is refused
    // although it would round to 10.
    if (*value >= 0.0 && *value <= MaxWaitSec) {
        // std::round takes halves away from zero: 2.5 gives 3.
        state.WaitSec = int(std::round(*value));
        return drilltext::WaitSecChangedTo + waitSecText(state) + drilltext::SecondsChanged + LineBreak
               + drilltext::WhileFileOpen;
    }
    return drilltext::NotANumber + LineBreak + drilltext::WholeNumberHalfWidth;
}

QString aboutText()
{
    return drilltext::AboutName + LineBreak + drilltext::AboutVersion + LineBreak + LineBreak
           + drilltext::AboutDealsWith + LineBreak + drilltext::AboutCannotDealWith;
}

} // namespace menu

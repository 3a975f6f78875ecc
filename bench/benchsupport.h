#pragma once

// Small pieces the benchmark programs share: a view that only stores what the
// drill writes, a generated question file, and the process's memory figures.

#include "engine/drillview.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

class NullView final : public BlankView {
public:
    void setMessage(const QString &text) override { m_message = text; }
    QString answer() const override { return m_answer; }
    void setAnswer(const QString &text) override { m_answer = text; }
    void startClock() override { m_clockRunning = true; }
    void stopClock() override { m_clockRunning = false; }
    bool clockRunning() const override { return m_clockRunning; }

    QString m_message, m_answer;
    bool m_clockRunning = false;
};

// records lines of Shift-JIS, Japanese and ASCII mixed, CR LF; about 46 bytes a record.
inline QByteArray generatedQuestionFile(int records)
{
    // "りんごの木" and "林檎" in code page 932.
    static const char ringo[] = "\x82\xe8\x82\xf1\x82\xb2\x82\xcc\x96\xd8";
    static const char kanji[] = "\x97\xd1\x8c\xe7";
    QByteArray out;
    out.reserve(records * 48);
    for (int i = 1; i <= records; ++i) {
        out += "word ";
        out += QByteArray::number(i);
        out += ' ';
        out += ringo;
        out += '\t';
        out += "ringo no ki ";
        out += QByteArray::number(i);
        out += ' ';
        out += kanji;
        out += "\r\n";
    }
    return out;
}

// A question file of nearly 64 MiB, the most a file may hold: ASCII records
// of two 3000-character fields, the costliest to decode per byte.
inline QByteArray largeQuestionFile()
{
    const QByteArray record = QByteArray(3000, 'q') + '\t' + QByteArray(3000, 'a') + "\r\n";
    return record.repeated(int(64 * 1024 * 1024 / record.size()));
}

// The same in another encoding ("shift-jis", "utf-8", "utf-16"): each field
// ends in one kanji, so the text is nearly all ASCII, which costs the most
// memory per byte; UTF-16 with its byte-order mark.
inline QByteArray largeQuestionFile(const QByteArray &encoding)
{
    QByteArray kanji; // 漢
    if (encoding == "shift-jis")
        kanji = "\x8a\xbf";
    else if (encoding == "utf-8")
        kanji = "\xe6\xbc\xa2";
    else if (encoding != "utf-16")
        return largeQuestionFile();
    const QByteArray field = QByteArray(3000 - (kanji.isEmpty() ? 0 : 1), 'q') + kanji;
    QByteArray record = field + '\t' + field + "\r\n";
    QByteArray mark;
    if (encoding == "utf-16") {
        QByteArray wide;
        for (const char c : record)
            wide += QByteArray(1, c) + '\0';
        record = wide;
        mark = "\xff\xfe";
    }
    return mark + record.repeated(int((64 * 1024 * 1024 - mark.size()) / record.size()));
}

// Peak and current resident size and peak address space in KiB, from
// /proc/self/status.
struct Memory {
    long peakKiB = 0;
    long currentKiB = 0;
    long peakAddressKiB = 0;
};

inline Memory processMemory()
{
    Memory m;
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    std::string unit;
    while (status >> key) {
        if (key == "VmHWM:" && status >> value >> unit)
            m.peakKiB = value;
        else if (key == "VmRSS:" && status >> value >> unit)
            m.currentKiB = value;
        else if (key == "VmPeak:" && status >> value >> unit)
            m.peakAddressKiB = value;
    }
    return m;
}

template <typename F>
double medianSeconds(int runs, F &&body)
{
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        body();
        const auto stop = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double>(stop - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The drill engine: one draw at the end of the biggest pass against one pass
// over its flags, one whole pass of the biggest file, and a soak of a million
// judgements showing that memory stays flat.

#include "bench/benchsupport.h"
#include "drillfile/questionfile.h"
#include "engine/drill.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

// The real clock-seeded source, or the lowest open question every time while
// a benchmark sets the drill up.
class BenchRandom final : public RandomSource {
public:
    bool lowest = false;
    double draw() override { return lowest ? 0.0 : m_real.draw(); }

private:
    ClockSeededRandom m_real;
};

struct Bench {
    QTemporaryDir folder;
    NullView view;
    BenchRandom random;
    Drill drill{random};
    const DrillState &state = drill.state();

    bool open(const QString &name, int records)
    {
        QFile file(folder.filePath(name));
        const QByteArray bytes = generatedQuestionFile(records);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
        file.close();
        drill.chooseFile(QFile::encodeName(name));
        return reload();
    }

    bool reload()
    {
        view = NullView();
        drill.attach(view);
        drillfile::Loaded file =
            drillfile::loadQuestionFile(QFile::encodeName(folder.path()), state.DrillFileName);
        return file.problem == drillfile::Problem::None
               && drill.load(DrillMode::Normal, std::move(file.records)) == LoadOutcome::DrillStarted;
    }

    // A right first answer confirmed with Enter, and the pause end after it.
    void answerRightly()
    {
        view.m_answer = state.Answers.at(state.CurQ);
        drill.enterPressed();
        drill.pauseTick();
    }
};

void printMemory(const char *when)
{
    const Memory m = processMemory();
    std::printf("  %-28s peak %ld KiB, resident %ld KiB\n", when, m.peakKiB, m.currentKiB);
}

} // namespace

int main()
{
    Bench b;
    const int n = drillfile::MaxRecords;
    if (!b.open(QStringLiteral("bench.txt"), n)) {
        std::fprintf(stderr, "bench_engine: cannot load the generated file\n");
        return 1;
    }
    volatile qint64 sink = 0;

    // 2. One whole pass of N questions, every answer right at the first try.
    const double pass = medianSeconds(5, [&] {
        b.reload();
        while (b.state.Pass.DoneCount < n - 1)
            b.answerRightly();
        b.answerRightly(); // the last one, and the pass end
        sink = sink + b.state.Score;
    });

    // 1. The draw with one question left open, the last index, so the scan
    // runs the whole list.
    b.reload();
    b.random.lowest = true;
    b.drill.NextQuestion(); // the load's draw was the real one; start from index 1
    while (b.state.Pass.DoneCount < n - 1)
        b.answerRightly();
    b.random.lowest = false;
    if (b.state.CurQ != n) {
        std::fprintf(stderr, "bench_engine: the open question is %d, not %d\n", b.state.CurQ, n);
        return 1;
    }
    constexpr int batch = 1000;
    const double draw = medianSeconds(31,
                                      [&] {
                                          for (int i = 0; i < batch; ++i)
                                              b.drill.NextQuestion();
                                          sink = sink + b.state.CurQ;
                                      })
                        / batch;
    // The floor reads every flag once and counts the open ones, the least a
    // draw of the r-th open question needs, in a loop the compiler vectorises.
    const QuestionMark *data = b.state.Pass.QState.data();
    const double flags = medianSeconds(31,
                                       [&] {
                                           for (int i = 0; i < batch; ++i) {
                                               int open = 0;
                                               for (int k = 1; k + 127 <= n; k += 128) {
                                                   unsigned char block = 0;
                                                   for (int j = 0; j < 128; ++j)
                                                       block += data[k + j] == QuestionMark::Open;
                                                   open += block;
                                               }
                                               sink = sink + open;
                                           }
                                       })
                         / batch;
    // For scale: finding the one open flag as a byte search.
    const double search =
        medianSeconds(
            31,
            [&] {
                for (int i = 0; i < batch; ++i)
                    sink = sink + (std::memchr(data + 1, int(QuestionMark::Open), std::size_t(n)) != nullptr);
            })
        / batch;
    if (b.state.CurQ != n || b.state.Pass.DoneCount != n - 1)
        return 1;
    std::printf("draw: NextQuestion at N=%d, DoneCount=N-1: %.2f us, one pass over N flags %.2f us, "
                "ratio %.2f (target <= 4, and under 50 us); memchr for the one open flag %.2f us\n",
                n, draw * 1e6, flags * 1e6, draw / flags, search * 1e6);
    std::printf("pass: one whole pass of %d questions answered rightly: %.1f ms (%.2f us a question)\n", n,
                pass * 1e3, pass * 1e6 / n);

    // 3. A soak of a million judgements over 1000 questions in each mode in
    // turn, wrong answers, F3, OK and clock ticks mixed in.
    constexpr int judgements = 1000000;
    if (!b.open(QStringLiteral("soak.txt"), 1000))
        return 1;
    std::mt19937 generator(2024);
    std::uniform_int_distribution<int> percent(0, 99);
    std::printf("soak: %d judgements over 1000 questions\n", judgements);
    printMemory("before:");
    const auto start = std::chrono::steady_clock::now();
    int passes = 0;
    for (int i = 0; i < judgements; ++i) {
        if (i % (judgements / 3) == 0) {
            constexpr DrillMode modes[] = {DrillMode::Normal, DrillMode::TryAgain, DrillMode::SpeedyCheck};
            b.drill.chooseMode(modes[std::min(2, i / (judgements / 3))]);
            if (i > 0) {
                char label[40];
                std::snprintf(label, sizeof label, "after %d judgements:", i);
                printMemory(label);
            }
        }
        const int roll = percent(generator);
        b.view.m_answer = roll < 75 ? b.state.Answers.at(b.state.CurQ) : QStringLiteral("wrong");
        const int doneBefore = b.state.Pass.DoneCount;
        if (roll % 4 == 0)
            b.drill.okClicked();
        else
            b.drill.enterPressed();
        if (roll % 10 == 1)
            b.drill.markForRepeat();
        if (roll % 3 == 0)
            b.drill.clockTick();
        b.drill.pauseTick();
        if (b.state.Pass.DoneCount < doneBefore)
            ++passes;
    }
    const double soak = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printMemory("after:");
    std::printf("  %.2f s, %.2f us a judgement with its pause end, %d passes, score %lld\n", soak,
                soak * 1e6 / judgements, passes, static_cast<long long>(b.state.Score));
    return sink == 0 ? 1 : 0;
}

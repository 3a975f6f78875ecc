// Reads the input as a run of window events, three bytes each (the event, a
// parameter, the value of the next random draw), after a first byte that
// picks the size of the question file, and checks the drill after every event.

#include "tests/engine/drillexerciser.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // One program folder for the whole run; each input starts a fresh drill.
    static DrillRig *rig = new DrillRig;
    if (size < 1)
        return 0;
    rig->edit([](DrillState &s) { s = DrillState(); });
    rig->random.Values.clear();
    rig->random.Fallback = 0.0;

    DrillExerciser exerciser(*rig);
    bool ok = exerciser.open(1 + data[0] % 50);
    for (std::size_t i = 1; ok && i + 2 < size; i += 3) {
        rig->random.Fallback = data[i + 2] / 256.0;
        ok = exerciser.apply(DrillEvent(data[i] % int(DrillEvent::Count)), data[i + 1]);
    }
    if (!ok) {
        std::fprintf(stderr, "%s\n", qPrintable(exerciser.error()));
        std::abort();
    }
    return 0;
}

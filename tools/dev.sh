#!/usr/bin/env bash
# Sets up a Debian 12 machine for VELKARO!, builds it and runs it, its tests or
# its benchmarks.
#
#   tools/dev.sh run      install what is missing, build, start with the samples
#   tools/dev.sh test     install what is missing, build, run every test
#   tools/dev.sh bench    install what is missing, build in Release, run the benchmarks
#   tools/dev.sh pictures render the README pictures into docs/
#   tools/dev.sh format   apply .clang-format to every C++ file
set -euo pipefail

cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)

run_packages=(build-essential cmake qt6-base-dev
              fonts-ipafont-mincho fonts-ipafont-gothic fonts-liberation2)
test_packages=("${run_packages[@]}" xvfb xdotool x11-utils x11-xserver-utils openbox xclip imagemagick
               clang libclang-rt-14-dev clang-format desktop-file-utils binutils
               libxcb1-dev pkg-config)
# The checks of the scripts and of the product's Qt usage.
test_packages+=(shellcheck clazy)
# The start-up benchmark's stopwatch (built with every build) listens to the X server.
bench_packages=("${run_packages[@]}" xvfb openbox x11-utils libxcb1-dev pkg-config)
# The first drawing per script needs faces for the scripts the Mincho face
# lacks (Devanagari, Thai, Hangul ...). Noto also becomes the desktop's
# default sans-serif face, which the README pictures were not made with.
bench_packages+=(fonts-noto-core fonts-noto-cjk)
# The Wayland end-to-end test: compositor, Qt's platform plugin, the input
# seat's client, its certificate, and the buses it reads the windows over.
test_packages+=(weston qt6-wayland freerdp2-x11 openssl dbus-daemon at-spi2-core python3-pyatspi)
# The input-method and screen-reader tests: ibus with anthy, gsettings to set
# anthy's mode, and Debian's python bindings of the accessibility bus.
test_packages+=(ibus ibus-anthy libglib2.0-bin gir1.2-atspi-2.0 python3-gi)
# The desktop entry's tests: gio (libglib2.0-bin, above) starts it as "Open
# with" does and names the default programs, xdg-open starts it outside a
# desktop, finding a .tsv file's type with mimetype (libfile-mimeinfo-perl);
# appstreamcli validates the metainfo beside it.
test_packages+=(appstream xdg-utils libfile-mimeinfo-perl)
# Japanese text that no one here wrote, for the encoding corpus and the tests
# of how names are shown: the man pages, the input method's dictionaries, and
# python3 to make files of them.
test_packages+=(manpages-ja anthy-common python3)
# Unicode's own data, against which the default-ignorable table is checked.
test_packages+=(unicode-data)
bench_packages+=(manpages-ja ibus-anthy anthy-common python3)
# The spreadsheet test: LibreOffice Calc, run headless, writes the question
# files it drills, as a user's spreadsheet exports them.
test_packages+=(libreoffice-calc-nogui)
# The traces test: dbus-launch, which would start a session bus for a program
# that asks for one where none runs.
test_packages+=(dbus-x11)
# A real screen reader speaking into a silent device, and Debian's Japanese
# desktop input method (fcitx5 with mozc, which runs as an ordinary user only).
test_packages+=(orca speech-dispatcher speech-dispatcher-espeak-ng
                fcitx5 fcitx5-mozc mozc-server fcitx5-frontend-qt6 fcitx5-modules util-linux procps)

install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The builds are the presets of CMakePresets.json, each in its own folder.
build() { # build PRESET
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1" -j "$jobs"
}

# Every C++ file of the tree, NUL-separated; build folders left out.
cxx_files() {
    find "$root" \( -path "$root/build*" -o -path "$root/.git" -o -path "$root/.cache" \) -prune \
        -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0
}

# Every shell script of the tree, NUL-separated.
shell_scripts() {
    printf '%s\0' "$root/.ci/run"
    find "$root" \( -path "$root/build*" -o -path "$root/.git" -o -path "$root/.cache" \) -prune \
        -o -type f -name '*.sh' -print0
}

# The product's own sources (the tests, benchmarks and tools left out), NUL-separated.
product_sources() {
    find "$root/drillfile" "$root/engine" "$root/ui" "$root/app" -type f -name '*.cpp' -print0
}

# run_ctest, which adds ctest's counts to the totals printed at the end.
source "$root/tools/run-ctest.sh"

case "${1:-}" in
run)
    install_missing "${run_packages[@]}"
    build run
    exec "$root/build/app/velkaro"
    ;;
test)
    install_missing "${test_packages[@]}"
    export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
    chmod 700 "$XDG_RUNTIME_DIR"
    status=0
    # The code keeps following .clang-format; tools/dev.sh format applies it.
    cxx_files | xargs -0 clang-format --dry-run --Werror || { status=1; failed=$((failed + 1)); }
    # Every script passes shellcheck (its settings in .shellcheckrc).
    shell_scripts | xargs -0 shellcheck || { status=1; failed=$((failed + 1)); }

    build test
    run_ctest --preset test -j "$jobs" || status=1
    # The end-to-end tests drive the real program on a real X server and on Wayland.
    bash "$root/tools/xvfb-run-tests.sh" "$root/build-test" || status=1
    [ -f "$root/build-test/xvfb-ctest.counts" ] && read -r p f < "$root/build-test/xvfb-ctest.counts" \
        && passed=$((passed + p)) && failed=$((failed + f))

    build asan
    run_ctest --preset asan -j "$jobs" || status=1

    # The whole tree through clang as well, for its warnings (the conversion
    # family among them). Nothing of it runs, so it is built without
    # optimisation or debug information, the quickest way through.
    if build clang; then
        # clazy's level-1 checks on the product's sources and its headers,
        # over the compile commands of that build.
        product_sources | xargs -0 -P "$jobs" -n 4 clazy-standalone -p "$root/build-clang" --checks=level1 \
            --header-filter="^$root/(drillfile|engine|ui|app)/" --extra-arg=-Werror \
            || { status=1; failed=$((failed + 1)); }
    else
        status=1
        failed=$((failed + 1))
    fi

    bash "$root/tools/fuzz.sh" "${VELKARO_FUZZ_SECONDS:-60}" || { status=1; failed=$((failed + 1)); }

    echo
    echo "all: $passed passed, $failed failed"
    exit $status
    ;;
bench)
    install_missing "${bench_packages[@]}"
    build bench
    bash "$root/bench/run.sh" "$root/build-bench"
    ;;
pictures)
    install_missing "${run_packages[@]}"
    # The same folder as run's, which leaves the picture tool out.
    build pictures
    QT_QPA_PLATFORM=offscreen "$root/build/tools/screenshots/velkaro_screenshots" "$root/docs"
    # The same windows at a device pixel ratio of 2, to show text drawn at full
    # resolution, on a screen large enough that no window must shrink to fit.
    mkdir -p "$root/docs/2x"
    QT_QPA_PLATFORM="offscreen:configfile=$root/tools/screenshots/screen.json" QT_SCALE_FACTOR=2 \
        "$root/build/tools/screenshots/velkaro_screenshots" "$root/docs/2x"
    ;;
format)
    install_missing clang-format
    cxx_files | xargs -0 clang-format -i
    ;;
*)
    sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac

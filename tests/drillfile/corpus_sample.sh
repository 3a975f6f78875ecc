#!/usr/bin/env bash
# The corpus check on a fixed sample of Japanese text from Debian packages
# (manpages-ja, ibus-anthy, the ja gettext catalogues): every honest file
# loads as Python decodes it. Without the text the test is skipped (77),
# except under CI, where it fails.
#   corpus_sample.sh CORPUS_CHECK
set -euo pipefail
check=${1:?usage: corpus_sample.sh CORPUS_CHECK}

skip() {
    if [ "${CI:-}" = true ]; then
        echo "corpus_sample: $1; CI needs the corpus" >&2
        exit 1
    fi
    echo "corpus_sample: skipped, $1"
    exit 77
}

command -v python3 >/dev/null || skip "python3 is not installed"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
python3 "$(dirname "$0")/../../testkit/corpus/make_corpus.py" "$work/corpus" --sample || status=$?
[ "$status" -eq 2 ] && skip "some of the Japanese text is not installed (tools/dev.sh test installs it)"
[ "$status" -eq 0 ] || exit 1
"$check" "$work/corpus"

#!/usr/bin/env bash
# End-to-end with files a real spreadsheet wrote: LibreOffice Calc, run
# headless, exports one sheet as "Text CSV" with Tab as the separator, once in
# UTF-8 and once in Shift-JIS. The sheet has an empty row, a row of nothing
# but blanks, an empty last column (a formula giving the empty text), a
# typographic apostrophe and quotes, a number, a formula, Japanese, and the
# parallel sign, which Shift-JIS holds as 81 61. The program drills each
# export to its summary: only the real records are asked, and each answer,
# typed as a keyboard types it (straight quotes, the other parallel sign),
# scores at the first try.
#
#   e2e_spreadsheet.sh PATH-TO-VELKARO
#
# The display and the helpers: testkit/e2e_lib.sh.
set -euo pipefail

program=${1:?usage: e2e_spreadsheet.sh PATH-TO-VELKARO}
source "$(dirname "$0")/../../testkit/e2e_lib.sh"
e2e_setup e2e_spreadsheet "$program" xclip soffice timeout

# question, answer as typed, and whether xdotool types it (t) or it is pasted
# (p): xdotool drops characters beyond ASCII. The parallel sign typed is the
# one the file does not hold: U+2225 against the sheet's U+2016 in UTF-8, and
# U+2016 against what code page 932 reads 81 61 as.
records() { # records PARALLEL-TYPED
    printf '%s\n' "do not, shortened" "don't" t \
        "yes, in quotes" '"yes"' t \
        "Meiji began in" 1868 t \
        "6 × 7" 42 t \
        "平行の記号" "$1" p \
        "犬" "いぬ" p
}

# The sheet as LibreOffice's flat XML. Row 3 is empty, row 4 holds a blank and
# row 5 ideographic blanks; column C holds only the empty text of a formula.
cat > "$work/words.fods" <<'SHEET'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:body><office:spreadsheet><table:table table:name="words">
  <table:table-row>
   <table:table-cell office:value-type="string"><text:p>do not, shortened</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>don’t</text:p></table:table-cell>
  </table:table-row>
  <table:table-row>
   <table:table-cell office:value-type="string"><text:p>yes, in quotes</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>“yes”</text:p></table:table-cell>
   <table:table-cell table:formula="of:=&quot;&quot;" office:value-type="string"/>
  </table:table-row>
  <table:table-row><table:table-cell table:number-columns-repeated="3"/></table:table-row>
  <table:table-row>
   <table:table-cell office:value-type="string"><text:p> </text:p></table:table-cell>
  </table:table-row>
  <table:table-row>
   <table:table-cell office:value-type="string"><text:p>　</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>　</text:p></table:table-cell>
  </table:table-row>
  <table:table-row>
   <table:table-cell office:value-type="string"><text:p>Meiji began in</text:p></table:table-cell>
   <table:table-cell office:value-type="float" office:value="1868"><text:p>1868</text:p></table:table-cell>
  </table:table-row>
  <table:table-row>
   <table:table-cell office:value-type="string"><text:p>6 × 7</text:p></table:table-cell>
   <table:table-cell table:formula="of:=6*7" office:value-type="float"/>
  </table:table-row>
  <table:table-row>
   <table:table-cell office:value-type="string"><text:p>平行の記号</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>‖</text:p></table:table-cell>
  </table:table-row>
  <table:table-row>
   <table:table-cell office:value-type="string"><text:p>犬</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>いぬ</text:p></table:table-cell>
  </table:table-row>
 </table:table></office:spreadsheet></office:body></office:document>
SHEET

# export CHARSET FILE: the sheet as Text CSV; the options are the field
# separator (9, Tab), the text delimiter (34, "), the character set (76 UTF-8,
# 64 Shift-JIS), the first line, no column formats, the language, and "quote
# all text cells" off, as the export dialog has it. Its own profile, HOME and
# temporary folder: nothing of the user's is read or written.
export_sheet() {
    local charset=$1 name=$2 out=$work/export-$1
    mkdir -p "$out" "$work/office-tmp"
    (unset DISPLAY WAYLAND_DISPLAY; HOME=$work/office-home TMPDIR=$work/office-tmp \
        exec timeout 120 soffice -env:UserInstallation="file://$work/office-profile" --headless \
        --convert-to "txt:Text - txt - csv (StarCalc):9,34,$charset,1,,0,false" --outdir "$out" \
        "$work/words.fods") >"$work/soffice-$charset.log" 2>&1 \
        || { cat "$work/soffice-$charset.log" >&2; fail "LibreOffice did not export in character set $charset"; }
    [ -s "$out/words.txt" ] || { cat "$work/soffice-$charset.log" >&2; fail "LibreOffice wrote no export"; }
    mv "$out/words.txt" "$work/$name"
}

# has FILE WHAT BYTES: the export holds what the sheet is meant to give it.
has() {
    LC_ALL=C grep -qF -- "$3" "$work/$1" || fail "$1 holds no $2"
}

# time_bonus SECONDS QUESTIONS: the bonus of a pass without a miss, by the
# first band whose limit in seconds a question the pass stayed below.
time_bonus() {
    local limits=(3 5 8 10 13 15 18 20) points=(99 59 15 8 5 3 2 1) i
    for i in "${!limits[@]}"; do
        if [ "$1" -lt $((limits[i] * $2)) ]; then
            echo $((points[i] * $2))
            return
        fi
    done
    echo
}

# drill FILE PARALLEL-TYPED: the whole pass, each question answered once.
drill() {
    local file=$1 expected=()
    mapfile -t expected < <(records "$2")
    local count=$((${#expected[@]} / 3)) seen=" " shown i n question answer how
    start_program "$file"
    quiz_id=$(wait_for_window "$QUIZ_TITLE") || fail "$file: $QUIZ_TITLE did not appear"
    xdotool windowactivate --sync "$quiz_id" 2>/dev/null || xdotool windowfocus --sync "$quiz_id"
    sleep 0.3
    for ((n = 1; n <= count; n++)); do
        shown=$(message_area)
        question='' answer='' how=''
        for ((i = 0; i < ${#expected[@]}; i += 3)); do
            if [ "$shown" = "$(expected_text questionForm "${expected[i]}" $((i / 3 + 1)))" ]; then
                question=${expected[i]} answer=${expected[i + 1]} how=${expected[i + 2]}
                [ "${seen/ $i /}" = "$seen" ] || fail "$file: '$question' asked twice in one pass"
                seen+="$i "
            fi
        done
        [ -n "$answer" ] || fail "$file: question $n reads '$shown', none of the sheet's"
        import -window "$quiz_id" "$work/${file%.txt}-$n-asked.png"
        if [ "$how" = t ]; then
            xdotool type --delay 40 "$answer"
        else
            printf '%s' "$answer" | xclip -loops 1 -selection clipboard -i
            xdotool key ctrl+v
        fi
        sleep 0.2
        [ "$(answer_box)" = "$answer" ] || fail "$file: the answer box holds '$(answer_box)', not '$answer'"
        xdotool key Return
        sleep 0.3
        shown=$(message_area)
        [[ $shown =~ ^$(expected_pattern rightFeedback '[0-9]+')$ ]] \
            || fail "$file: '$answer' typed for '$question' was judged '$shown'"
        sleep 1.2 # the pause ends at the next tick of the second
    done
    shown=$(message_area)
    [[ $shown =~ ^$(expected_pattern summary 0 '([0-9]+)' '(-?[0-9]+)' '-?[0-9]+')$ ]] \
        || fail "$file: after the sheet's $count records the message area reads '$shown', not the summary"
    # The time bonus counts the questions too: points for each of the
    # sheet's records by the seconds the pass took.
    local seconds=${BASH_REMATCH[1]} bonus=${BASH_REMATCH[2]}
    if [ -z "$seconds" ] || [ "$bonus" != "$(time_bonus "$seconds" "$count")" ]; then
        fail "$file: a pass of $count questions in ${seconds:-?} s gave the bonus ${bonus:-none}: '$shown'"
    fi
    import -window "$quiz_id" "$work/${file%.txt}-summary.png"
    stop_program
}

export_sheet 76 words-utf8.txt
export_sheet 64 words-shift-jis.txt

# The exports hold the empty rows, the last column and the characters they
# are made for, without a text delimiter.
for file in words-utf8.txt words-shift-jis.txt; do
    LC_ALL=C grep -qx $'\t\t' "$work/$file" || fail "$file holds no empty row"
    LC_ALL=C grep -qx $' \t\t' "$work/$file" || fail "$file holds no row of a blank"
    LC_ALL=C grep -q $'^Meiji began in\t1868\t$' "$work/$file" || fail "$file holds no number in a last column"
    LC_ALL=C grep -q $'\t42\t$' "$work/$file" || fail "$file holds no result of the formula"
    LC_ALL=C grep -q '"' "$work/$file" && fail "$file holds a text delimiter"
done
has words-utf8.txt "typographic apostrophe" $'don\xe2\x80\x99t'
has words-utf8.txt "typographic quotes" $'\xe2\x80\x9cyes\xe2\x80\x9d'
has words-utf8.txt "double vertical line" $'\t\xe2\x80\x96\t'
has words-utf8.txt "ideographic blanks" $'\xe3\x80\x80\t\xe3\x80\x80\t'
has words-shift-jis.txt "typographic apostrophe" $'don\x81\x66t'
has words-shift-jis.txt "typographic quotes" $'\x81\x67yes\x81\x68'
has words-shift-jis.txt "parallel sign" $'\t\x81\x61\t'
has words-shift-jis.txt "ideographic blanks" $'\x81\x40\t\x81\x40\t'

drill words-utf8.txt ∥
drill words-shift-jis.txt ‖
echo "$e2e_name: passed"

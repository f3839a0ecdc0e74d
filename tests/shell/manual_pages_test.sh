#!/usr/bin/env bash
# The manual pages in step with the programs: every option of
# `nestanova-summary --help` and of `validate --help` has its entry and no
# entry names an option the program does not know; the dialogue shown in
# nestanova(1) is the one the program holds; both pages format without a
# warning and name no folder left unfilled.
#   manual_pages_test.sh BUILD_DIR   (the pages are BUILD_DIR/man/*.1)
set -uo pipefail
build=$(cd "$1" && pwd)
repo=$(cd "$(dirname "$0")/../.." && pwd)
summary=$build/nestanova-summary
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The options a help text lists: the words that begin its option lines.
help_options() {
  grep -E '^  -' | grep -oE '^  (-[a-z], )?--?[a-z][a-z-]*' | grep -oE -- '--?[a-z][a-z-]*' | sort -u
}
# The options of the .TP entries of a manual page, from the section named
# $1 to the next one.
page_options() {
  awk -v section="$1" '
    /^\.SH / { inside = ($0 == ".SH " section) }
    inside && tag { print; tag = 0 }
    inside && /^\.TP/ { tag = 1 }' "$2" |
    sed 's/\\-/-/g' | grep -oE -- '(^|[ "])--?[a-z][a-z-]*' | grep -oE -- '--?[a-z][a-z-]*' | sort -u
}
same_options() {
  local what=$1 help=$2 page=$3
  [[ $help == "$page" ]] || fail "$what: --help and the manual page differ (< help, > page):
$(diff <(echo "$help") <(echo "$page") | grep '^[<>]')"
  [[ -n $help ]] || fail "$what: no options read from --help"
}

for page in nestanova nestanova-summary; do
  file=$build/man/$page.1
  [[ -f $file ]] || { fail "$file is not built"; continue; }
  warnings=$(groff -man -ww -z "$file" 2>&1)
  [[ -z $warnings ]] || fail "$page.1 formats with warnings: $warnings"
  ! grep -n '@[A-Z]*@' "$file" || fail "$page.1 keeps a placeholder"
  zcat "$file.gz" | cmp -s - "$file" || fail "$page.1.gz is not $page.1"
done

same_options "nestanova-summary" "$("$summary" --help | help_options)" \
  "$(page_options OPTIONS "$build/man/nestanova-summary.1")"
same_options "nestanova-summary validate" "$("$summary" validate --help | help_options)" \
  "$(page_options VALIDATE "$build/man/nestanova-summary.1")"

# nestanova's screen for a run of twosites.dat (a blank in column 1, the
# prompts' trailing blanks and CR LF aside) line by line in the page's dialogue.
cp "$repo/examples/twosites.dat" "$scratch/"
screen=$(cd "$scratch" && printf 'twosites.dat\r\n1\r\n2 2 2\r\n' | "$build/nestanova" | tr -d '\r' |
         sed 's/^ //; s/ *$//')
dialogue=$(awk '/^\.SH THE DIALOGUE/ { inside = 1; next } /^\.SH/ { inside = 0 } inside' \
             "$build/man/nestanova.1" | groff -man -Tascii -P-cbou 2>/dev/null | sed 's/^ *//; s/ *$//')
[[ $(wc -l <<<"$screen") -ge 5 ]] || fail "nestanova showed too little: $screen"
while IFS= read -r line; do
  [[ -z $line ]] && continue
  grep -qF -- "$line" <<<"$dialogue" || fail "nestanova shows '$line'; the manual page's dialogue does not"
done <<<"$screen"

[[ $failures -eq 0 ]] && echo "manual pages: in step with the programs"
exit $((failures > 0))

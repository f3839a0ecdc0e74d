#!/usr/bin/env bash
# The bash completion of nestanova-summary: what it offers for a table of
# command lines, and that it is in step with the program: it offers exactly
# the options of `--help` and of `validate --help`, and after an option that
# takes a value (a placeholder follows it in --help) it offers no file.
#   completion_test.sh COMPLETION_FILE NESTANOVA_SUMMARY
set -uo pipefail
completion=$(realpath "$1")
summary=$(realpath "$2")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/sets"
touch "$scratch/data.csv"
cd "$scratch" || exit 1
# shellcheck source=/dev/null
source "$completion" || exit 1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# What the completion offers for the words of a command line, the last one
# being the word completed, sorted, on one line.
offers() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _nestanova_summary
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

# the words of the command line, the last one being completed -> what is offered
cases=(
  "--fo                          -> --format"
  "--format ''                   -> csv html json svg table"
  "--format = j                  -> json"
  "--input ''                    -> csv raw tsv"
  "--below-limit h               -> half"
  "--coverage ''                 -> t"
  "--design ''                   -> "
  "--design 2x2x2 d              -> data.csv"
  "va                            -> validate"
  "--log va                      -> "
  "validate --format ''          -> csv html json table"
  "validate ''                   -> sets"
  "-- --f                        -> "
  "validate -- -                 -> "
)
for row in "${cases[@]}"; do
  line=${row%% -> *}
  want=${row#* -> }
  eval "words=($line)"
  got=$(offers nestanova-summary "${words[@]}")
  [[ $got == "$want" ]] || fail "'nestanova-summary ${line%"${line##*[! ]}"}' offers '$got', not '$want'"
done

# In step with --help.
help_options() {
  grep -E '^  -' | grep -oE '^  (-[a-z], )?--?[a-z][a-z-]*' | grep -oE -- '--?[a-z][a-z-]*' | sort | tr '\n' ' ' |
    sed 's/ $//'
}
want=$("$summary" --help | help_options)
got=$(offers nestanova-summary -)
[[ -n $want && $got == "$want" ]] || fail "offers the options '$got'; --help lists '$want'"
want=$("$summary" validate --help | help_options)
got=$(offers nestanova-summary validate -)
[[ -n $want && $got == "$want" ]] || fail "offers validate's options '$got'; validate --help lists '$want'"

# An option line whose option is followed by a word in capitals takes a
# value: a FILE is completed as a file, any other value not.
while read -r option placeholder _; do
  if [[ $placeholder == FILE ]]; then
    [[ $(offers nestanova-summary "$option" d) == data.csv ]] || fail "offers no file as the FILE of $option"
  elif [[ $placeholder =~ ^[A-Z] ]]; then
    [[ $(offers nestanova-summary "$option" "") != *data.csv* ]] || fail "offers files as the value of $option"
  else
    [[ $(offers nestanova-summary "$option" d) == data.csv ]] || fail "offers no file after the flag $option"
  fi
done < <("$summary" --help | grep -E '^  (-[a-z], )?--' | sed -E 's/^  -[a-z], /  /' | grep -vE -- '^  --(help|version)')

[[ $failures -eq 0 ]] && echo "completion: every case passed"
exit $((failures > 0))

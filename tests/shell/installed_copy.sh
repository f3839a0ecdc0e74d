# What an installed copy of nestanova must hold and do, shared by the tests
# of the install and of the Debian package (sourced by them).
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# expect_installed_files PREFIX: the files of an install below PREFIX.
expect_installed_files() {
  local prefix=$1 file
  for file in bin/nestanova bin/nestanova-summary \
      share/man/man1/nestanova.1.gz share/man/man1/nestanova-summary.1.gz \
      share/bash-completion/completions/nestanova-summary \
      share/doc/nestanova/examples/{twosites.dat,outlier.dat,survey.dat,lab-export.csv} \
      share/nestanova/validation/{twosites,cost-saving-unbalanced,lettuce-nitrate,porridge-vitamin-a-40g}.expected; do
    [[ -f $prefix/$file ]] || fail "$file is not installed"
  done
  [[ -x $prefix/bin/nestanova && -x $prefix/bin/nestanova-summary ]] || fail "the programs are not executable"
  [[ ! -e $prefix/share/doc/nestanova/examples/validation ]] || fail "the validation data sets are among the examples"
  [[ ! -e $prefix/share/doc/nestanova/examples/results.lis ]] || fail "a report of make run is among the examples"
}

# expect_installed_copy_runs PREFIX BUILD_DIR: the programs below PREFIX run
# on the installed examples as the programs of BUILD_DIR do, and validate
# passes on the data sets below PREFIX.
expect_installed_copy_runs() {
  local prefix=$1 build=$2 work=$scratch/work
  local examples=$prefix/share/doc/nestanova/examples
  local runs=("twosites.dat 1 2 2 2" "outlier.dat 1 3 2 2" "survey.dat 3 12 2 2")
  local run file elements design which program
  for run in "${runs[@]}"; do
    read -r file elements design <<<"$run"
    for which in installed built; do
      program=$build/nestanova
      [[ $which == installed ]] && program=$prefix/bin/nestanova
      rm -rf "$work" && mkdir -p "$work" && cp "$examples/$file" "$work/"
      (cd "$work" && printf '%s\r\n%s\r\n%s\r\n' "$file" "$elements" "$design" | "$program" >screen 2>&1)
      echo "exit status $?" >>"$work/screen"
      cat "$work/screen" "$work/results.lis" >"$scratch/$which-$file" 2>&1
    done
    cmp -s "$scratch/installed-$file" "$scratch/built-$file" ||
      fail "the installed nestanova's run of $file differs from the build's"
    grep -q "^exit status 0$" "$scratch/installed-$file" && grep -q "Robust results" "$scratch/installed-$file" ||
      fail "the installed nestanova wrote no report of $file"
  done

  local args=("--design 2x2x2 --names Cu twosites.dat" "--design 12x2x2 --format table survey.dat"
              "--decimal-comma --below-limit half lab-export.csv")
  for run in "${args[@]}"; do
    read -r -a words <<<"$run"
    installed=$(cd "$examples" && "$prefix/bin/nestanova-summary" "${words[@]}" 2>&1; echo "exit status $?")
    built=$(cd "$examples" && "$build/nestanova-summary" "${words[@]}" 2>&1; echo "exit status $?")
    [[ $installed == "$built" ]] || fail "the installed nestanova-summary $run differs from the build's"
    [[ $installed == *"exit status 0" ]] || fail "the installed nestanova-summary $run failed: $installed"
  done

  # validate without a folder: the installed data sets, and they pass.
  local certificate status
  certificate=$(cd / && "$prefix/bin/nestanova-summary" validate 2>&1)
  status=$?
  [[ $status -eq 0 ]] || fail "validate of the installed copy exits with $status: $certificate"
  grep -qxF "data sets: $prefix/share/nestanova/validation" <<<"$certificate" ||
    fail "validate did not take the installed data sets: $(grep '^data sets' <<<"$certificate")"
  grep -qE "^[0-9]+ data sets.*, [0-9]+ figures: [0-9]+ passed.*, 0 failed: PASS$" <<<"$certificate" ||
    fail "the certificate does not sum up to a pass: $(grep ' data sets' <<<"$certificate")"
}

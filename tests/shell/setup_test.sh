#!/usr/bin/env bash
# tools/setup against fake dpkg-query, apt-get, sudo and id on a PATH of
# their own: it installs exactly what is missing, nothing when everything is
# there (and nothing on a second run), goes through sudo when it is not
# root, and prints the apt-get line to run when it may not install.
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAIL: $case_name: $*" >&2
  failures=$((failures + 1))
}

# A machine of its own for each case: $machine/installed holds the installed
# packages, $machine/calls one line per apt-get or sudo call.
new_machine() {
  machine=$scratch/$1
  mkdir -p "$machine/bin"
  : >"$machine/installed"
  : >"$machine/calls"
  echo 0 >"$machine/uid"
  ln -s "$(command -v env)" "$machine/bin/env"
  cat >"$machine/bin/dpkg-query" <<FAKE
#!$BASH
# dpkg-query -W -f=FORMAT PACKAGE: "ii " for an installed package; an
# unknown one prints nothing and fails, as the real one does.
while read -r p; do
  if [[ \$p == "\${@: -1}" ]]; then printf 'ii '; exit 0; fi
done <"$machine/installed"
echo "dpkg-query: no packages found matching \${@: -1}" >&2
exit 1
FAKE
  cat >"$machine/bin/apt-get" <<FAKE
#!$BASH
echo "DEBIAN_FRONTEND=\${DEBIAN_FRONTEND:-} apt-get \$*" >>"$machine/calls"
echo "Reading package lists..."
echo "debconf: delaying package configuration, since apt-utils is not installed" >&2
[[ ! -e "$machine/apt-fails" ]] || { echo "E: Unable to locate package \${@: -1}" >&2; exit 100; }
if [[ \$1 == install ]]; then
  for arg in "\$@"; do [[ \$arg == -* || \$arg == install ]] || echo "\$arg" >>"$machine/installed"; done
fi
FAKE
  # sudo runs the command as root with a cleared environment (its own PATH
  # being this machine's).
  cat >"$machine/bin/sudo" <<FAKE
#!$BASH
echo "sudo \$*" >>"$machine/calls"
exec -c "$machine/bin/env" PATH="$machine/bin" "\$@"
FAKE
  cat >"$machine/bin/id" <<FAKE
#!$BASH
[[ \$1 == -u ]] && read -r uid <"$machine/uid" && echo "\$uid"
FAKE
  chmod +x "$machine"/bin/*
}

installed() { printf '%s\n' "$@" >>"$machine/installed"; }
all_of() { "$BASH" "$repo/tools/setup" --list "$1"; }

# Runs tools/setup on the current machine; sets status, out, err.
setup() {
  PATH=$machine/bin "$BASH" "$repo/tools/setup" "$@" >"$machine/out" 2>"$machine/err" </dev/null
  status=$?
  out=$(<"$machine/out")
  err=$(<"$machine/err")
}

expect_status() { [[ $status == "$1" ]] || fail "exit status $status, not $1 (stderr: $err)"; }
expect_calls() {
  local want
  want=$(printf '%s\n' "$@")
  [[ $(<"$machine/calls") == "$want" ]] || fail "calls were:
$(<"$machine/calls")
not:
$want"
}

case_name="the task lists"
run=$(all_of run) test=$(all_of test)
for p in cmake g++ libcsv-dev libboost-math-dev; do grep -qx -- "$p" <<<"$run" || fail "run lacks $p"; done
for p in libgtest-dev clang libclang-rt-dev chromium dpkg-dev; do
  grep -qx -- "$p" <<<"$run" && fail "run has $p"
  grep -qx -- "$p" <<<"$test" || fail "test lacks $p"
done
[[ $(head -n "$(wc -l <<<"$run")" <<<"$test") == "$run" ]] || fail "test does not start with run's packages"

case_name="everything present"
new_machine present
installed $(all_of test)
setup test
expect_status 0
expect_calls
[[ $out == "tools/setup: every package for 'test' is installed" && -z $err ]] || fail "said: $out $err"
SETUP_QUIET=1 setup test
[[ -z $out$err ]] || fail "SETUP_QUIET=1 still said: $out $err"

case_name="root installs exactly what is missing, then nothing"
new_machine root
installed cmake g++ make libgtest-dev
setup run
expect_status 0
missing=$(echo $(all_of run | grep -vx -e cmake -e g++ -e make))
expect_calls "DEBIAN_FRONTEND=noninteractive apt-get update -q" \
  "DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing"
[[ $out == "tools/setup: installing $missing (Debian packages that 'run' needs)" ]] ||
  fail "said: $out"
[[ -z $err ]] || fail "apt-get's chatter reached the user: $err"
: >"$machine/calls"
SETUP_QUIET=1 setup run
expect_status 0
expect_calls
[[ -z $out$err ]] || fail "the second run said: $out $err"

case_name="a fresh machine gets the programs' packages only for run"
new_machine fresh
setup run
expect_status 0
expect_calls "DEBIAN_FRONTEND=noninteractive apt-get update -q" \
  "DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $(echo $(all_of run))"

case_name="a user with sudo installs through sudo"
new_machine sudo
echo 1000 >"$machine/uid"
installed $(all_of package)
setup test
expect_status 0
want=$(all_of test | tail -n +"$(($(all_of package | wc -l) + 1))")
want=$(echo $want)
expect_calls "sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q" \
  "DEBIAN_FRONTEND=noninteractive apt-get update -q" \
  "sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $want" \
  "DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $want"

case_name="a user without sudo gets the line to run"
new_machine nosudo
echo 1000 >"$machine/uid"
rm "$machine/bin/sudo"
installed $(all_of test)
sed -i '/^libgtest-dev$/d; /^chromium$/d' "$machine/installed"
setup test
expect_status 1
expect_calls
grep -qxF "  apt-get install -y --no-install-recommends libgtest-dev chromium" <<<"$err" ||
  fail "no apt-get line in: $err"

case_name="a machine without dpkg or apt-get gets the line to run"
new_machine nodpkg
rm "$machine/bin/dpkg-query" "$machine/bin/apt-get"
setup run
expect_status 1
grep -qxF "  apt-get install -y --no-install-recommends $(echo $(all_of run))" <<<"$err" ||
  fail "no apt-get line in: $err"

case_name="a failed install shows what apt-get said"
new_machine aptfails
touch "$machine/apt-fails"
installed $(all_of run)
setup package
expect_status 1
grep -qF "E: Unable to locate package" <<<"$err" || fail "apt-get's error not shown: $err"
grep -qF "debconf: delaying" <<<"$err" || fail "apt-get's output not shown whole: $err"

case_name="an unknown task"
new_machine unknown
setup everything
expect_status 2
expect_calls
grep -qF "unknown task 'everything'" <<<"$err" || fail "said: $err"

[[ $failures -eq 0 ]] && echo "tools/setup: every case passed"
exit $((failures > 0))

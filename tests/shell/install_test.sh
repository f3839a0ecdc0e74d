#!/usr/bin/env bash
# cmake --install with DESTDIR and a prefix puts every file in its place;
# the installed copy, moved elsewhere afterwards, runs both programs as the
# build does and `validate` finds the data sets it was installed with.
#   install_test.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
source "$(dirname "$0")/installed_copy.sh" || exit 1

if ! DESTDIR=$scratch/root cmake --install "$build" --prefix /opt/nestanova >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log" >&2
  exit 1
fi
expect_installed_files "$scratch/root/opt/nestanova"
# Moved after the install: the programs find their data from where they are.
mkdir -p "$scratch/elsewhere"
mv "$scratch/root/opt/nestanova" "$scratch/elsewhere/"
expect_installed_copy_runs "$scratch/elsewhere/nestanova" "$build"

[[ $failures -eq 0 ]] && echo "install: every file in place, and the moved copy runs"
exit $((failures > 0))

#!/usr/bin/env bash
# The Debian package of a build: cpack makes it; its control names the
# version of the programs and depends on the package of every shared
# library they link; dpkg installs it into a scratch root, where both
# programs run on the examples and validate passes; dpkg removes it again.
#   package_test.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
source "$(dirname "$0")/installed_copy.sh" || exit 1

if ! (cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package") \
    >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  exit 1
fi
debs=("$scratch"/package/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "FAIL: cpack made no single .deb: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}
field() { dpkg-deb -f "$deb" "$1"; }

[[ $(field Package) == nestanova ]] || fail "Package: $(field Package)"
version=$("$build/nestanova-summary" --version)
[[ "nestanova-summary $(field Version)" == "$version" ]] || fail "Version: $(field Version), the program: $version"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture: $(field Architecture)"

# Each shared library the programs link themselves (their NEEDED entries;
# what those libraries link in turn is their packages' business) comes from
# a package that the .deb depends on.
depends=$(field Depends)
packages=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//; s/|.*//')
for program in nestanova nestanova-summary; do
  while read -r library path; do
    owner=
    for candidate in "$path" "/usr$path" "${path#/usr}" "$(realpath "$path")"; do
      owner=$(dpkg -S "$candidate" 2>/dev/null | head -n 1 | sed 's/[:,].*//') && [[ -n $owner ]] && break
    done
    [[ -n $owner ]] || { fail "$program links $library ($path), which no package holds"; continue; }
    grep -qxF "$owner" <<<"$packages" || fail "$program links $library of $owner; Depends: $depends"
  done < <(ldd "$build/$program" | awk -v needed="$(objdump -p "$build/$program" | awk '$1 == "NEEDED" { print $2 }')" '
             BEGIN { n = split(needed, list, "\n"); for (i = 1; i <= n; i++) direct[list[i]] = 1 }
             $2 == "=>" && $3 ~ /^\// && ($1 in direct) { print $1, $3 }')
done

# Installed by dpkg into a root of its own; the programs there are stripped.
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg_root() { dpkg --root="$root" --force-depends --force-not-root --force-bad-path --log=/dev/null "$@"; }
if ! dpkg_root -i "$deb" >"$scratch/dpkg.log" 2>&1; then
  cat "$scratch/dpkg.log" >&2
  exit 1
fi
prefix=$(dpkg_root -L nestanova | grep '/bin/nestanova-summary$' | sed 's|/bin/nestanova-summary$||')
[[ -n $prefix ]] || fail "dpkg lists no bin/nestanova-summary"
expect_installed_files "$root$prefix"
for program in nestanova nestanova-summary; do
  readelf -S "$root$prefix/bin/$program" | grep -q "\.debug_info" && fail "the packaged $program is not stripped"
done
expect_installed_copy_runs "$root$prefix" "$build"

dpkg_root -r nestanova >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log" >&2; fail "dpkg -r failed"; }
left=$(find "$root" -type f ! -path "$root/var/*")
[[ -z $left ]] || fail "dpkg -r left files: $left"

[[ $failures -eq 0 ]] && echo "package: $(basename "$deb") installs, runs and is removed"
exit $((failures > 0))

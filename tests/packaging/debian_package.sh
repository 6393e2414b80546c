#!/usr/bin/env bash
# The Debian package: `cpack -G DEB` builds it from this build tree into a scratch directory;
# its control fields (name, version, dependencies found by dpkg-shlibdeps or declared) and its
# files are checked; it is unpacked with `dpkg-deb -x` into a scratch root, where every shared
# library the program needs is found, `kavix --version` answers, and the example node's script,
# run as a user of the installed package would run it (the installed kavix on the PATH), costs
# the sample log to its hand-worked total.
. "$(dirname "$0")/../e2e/support/prologue.sh"
need_tools cpack dpkg-deb

build="${KAVIX_BUILD_DIR:?KAVIX_BUILD_DIR is not set}"
version="${KAVIX_VERSION:?KAVIX_VERSION is not set}"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack -G DEB failed"; finish; }
debs=("$work/package"/*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || { cat "$work/cpack.log"; fail "not one package: ${debs[*]}"; finish; }
deb=${debs[0]}
arch=$(dpkg --print-architecture 2>/dev/null || echo amd64)
[ "$(basename "$deb")" = "kavix_${version}_${arch}.deb" ] || fail "package file name $(basename "$deb")"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kavix ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), the program says $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
field Description | head -n 1 | grep -q 'FrontDoor' || fail "Description: $(field Description | head -n 1)"
depends=$(field Depends)
echo "Depends: $depends"
# The package names of the list, without version constraints or alternatives.
sed 's/, */\n/g; s/ *| */\n/g' <<< "$depends" | sed 's/ *(.*//' > "$work/depends"
for package in libc6 libstdc++6 libncursesw6; do
  grep -qxF "$package" "$work/depends" || fail "Depends lacks $package: $depends"
done

# Files.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' | grep -v '/$' | sort > "$work/contents"
for path in usr/bin/kavix usr/share/man/man1/kavix.1.gz usr/share/doc/kavix/README.md usr/share/doc/kavix/manual.md \
            usr/share/doc/kavix/examples/run-example.sh usr/share/doc/kavix/examples/FD.LOG \
            usr/share/doc/kavix/examples/KAVIX.SYS usr/share/doc/kavix/examples/KAVIX.CFG \
            usr/share/doc/kavix/examples/KAVIX.INF; do
  grep -qx "$path" "$work/contents" || fail "the package lacks /$path"
done
grep -vE '^usr/(bin/kavix|share/man/man1/kavix\.1\.gz|share/doc/kavix/.*)$' "$work/contents" > "$work/stray" &&
  fail "files outside the layout: $(cat "$work/stray")"

# Unpacked and run.
root="$work/root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
kavix="$root/usr/bin/kavix"
[ -x "$kavix" ] || { fail "no /usr/bin/kavix in the unpacked package"; finish; }
if command -v ldd >/dev/null 2>&1; then
  ldd "$kavix" | grep -q 'not found' && fail "unresolved libraries: $(ldd "$kavix" | grep 'not found')"
fi
out=$("$kavix" --version 2>&1)
status=$?
[ "$status" -eq 0 ] || fail "kavix --version: status $status"
[ "$(head -n 1 <<< "$out")" = "kavix $version (Linux edition)" ] || fail "kavix --version: $out"

node="$work/node"
(cd "$work" && PATH="$root/usr/bin:$PATH" bash "$root/usr/share/doc/kavix/examples/run-example.sh" "$node") \
  > "$work/example.out" 2> "$work/example.err"
status=$?
[ "$status" -eq 0 ] || fail "run-example.sh: status $status: $(cat "$work/example.err")"
grep -qF "Running: cd $node && FD=$node kavix /A" "$work/example.out" || fail "run-example.sh did not run kavix /A"
grep -qx '                 Total Charge                                          134.79' "$work/example.out" ||
  fail "the example's costs report does not end with Total Charge 134.79"
[ -s "$node/Costs.KVX" ] && [ -s "$node/FileO.KVX" ] || fail "the example run wrote no reports"
# The installed sample stays as it was shipped.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/kavix/examples/FD.LOG | cmp -s - "$root/usr/share/doc/kavix/examples/FD.LOG" ||
  fail "the installed FD.LOG was changed by the run"

if [ "$failures" -gt 0 ]; then
  echo "--- example output:"; cat "$work/example.out"; echo "--- errors:"; cat "$work/example.err"
fi
finish "the Debian package built, its fields and files, unpacked and run on the example node"

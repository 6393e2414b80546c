#!/usr/bin/env bash
# `cmake --install` into a scratch prefix: the program in bin/, the manual page (compressed) in
# share/man/man1/, the README, the manual with its pictures and the example node in
# share/doc/kavix/; the installed program answers --version and the installed manual page is the
# one in doc/.
. "$(dirname "$0")/../e2e/support/prologue.sh"

build="${KAVIX_BUILD_DIR:?KAVIX_BUILD_DIR is not set}"
source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"
version="${KAVIX_VERSION:?KAVIX_VERSION is not set}"

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" > "$work/log" 2>&1 || { cat "$work/log"; fail "cmake --install failed"; }

(cd "$prefix" && find . -type f -printf '%p %m\n' | sort) > "$work/files"
cat > "$work/expected" <<'LIST'
./bin/kavix 755
./share/doc/kavix/README.md 644
./share/doc/kavix/examples/FD.LOG 644
./share/doc/kavix/examples/KAVIX.CFG 644
./share/doc/kavix/examples/KAVIX.INF 644
./share/doc/kavix/examples/KAVIX.SYS 644
./share/doc/kavix/examples/run-example.sh 755
./share/doc/kavix/manual.md 644
./share/doc/kavix/monthly-page-en.png 644
./share/doc/kavix/monthly-page-es.png 644
./share/doc/kavix/monthly-page-phone.png 644
./share/man/man1/kavix.1.gz 644
LIST
diff "$work/expected" "$work/files" > "$work/diff" || { fail "installed files differ from the layout:"; cat "$work/diff"; }

out=$("$prefix/bin/kavix" --version 2>&1)
[ "$(head -n 1 <<< "$out")" = "kavix $version (Linux edition)" ] || fail "installed kavix --version: $out"
gzip -dc "$prefix/share/man/man1/kavix.1.gz" | cmp -s - "$source_dir/doc/kavix.1" || fail "the installed manual page is not doc/kavix.1"
for f in FD.LOG KAVIX.SYS KAVIX.CFG KAVIX.INF run-example.sh; do
  cmp -s "$prefix/share/doc/kavix/examples/$f" "$source_dir/examples/$f" || fail "examples/$f differs"
done

finish "the installed layout, the installed program and manual page"

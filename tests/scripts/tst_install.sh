#!/usr/bin/env bash
# The run command over a pharmacy's day and an update of the sources:
#   1. scripts/run.sh installs the built program into a new program folder and
#      starts it from there;
#   2. the pharmacy works: a row in the database, a changed layout and report
#      template, settings, the error log, a day backup, its own forms and help
#      pictures; an old version of the program is still running;
#   3. the sources change: the shipped database (db/seed.sql), a shipped layout
#      and a help page style;
#   4. scripts/run.sh again: the build brings the program folder's own files up
#      to date and leaves the pharmacy's alone, in build/app/ and in the
#      installed folder alike;
#   5. an install into a folder that lost its database.
# The program is not started for real: xvfb-run is a stub that records what it
# was asked to start. The sources are restored and the build folder rebuilt on
# every way out.
#
#   tst_install.sh <build folder>
set -uo pipefail
src="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath "$1")"
work="$(mktemp -d)"
home="$work/Hengyu"
passed=0
failed=0

check() {
  local what="$1"
  shift
  if "$@"; then
    echo "PASS   : $what"
    passed=$((passed + 1))
  else
    echo "FAIL!  : $what"
    failed=$((failed + 1))
  fi
}
same() { cmp -s "$1" "$2"; }
sql() { sqlite3 "$1" "$2"; }
has_row() { [ "$(sql "$1" "SELECT COUNT(*) FROM QmSys WHERE FCode = '$2'")" = 1 ]; }
lacks_row() { [ "$(sql "$1" "SELECT COUNT(*) FROM QmSys WHERE FCode = '$2'")" = 0 ]; }
absent_from() { ! grep -q "$1" "$2"; }

# The source files the update changes, and the test source it only touches.
changed_sources=(db/seed.sql resources/qmxml/QmSpjk.xml resources/web/style1.txt)
touched_test=tests/core/tst_password.cpp
mkdir -p "$work/orig"
for f in "${changed_sources[@]}"; do
  cp "$src/$f" "$work/orig/$(basename "$f")" || exit 1
done

old_program=""
finish() {
  [ -n "$old_program" ] && kill "$old_program" 2>/dev/null
  # The content goes back with a new time, so that the build remakes what the
  # changed sources made.
  for f in "${changed_sources[@]}"; do
    cp "$work/orig/$(basename "$f")" "$src/$f"
  done
  if ! cmake --build "$build" --target hengyu "$(basename "$touched_test" .cpp)" > "$work/rebuild.log" 2>&1; then
    cat "$work/rebuild.log"
    echo "FAIL!  : the build folder could not be rebuilt from the restored sources"
    failed=$((failed + 1))
  fi
  for f in "${changed_sources[@]}"; do
    check "$f is restored" same "$work/orig/$(basename "$f")" "$src/$f"
  done
  check "build/shipped/ holds the shipped database again" lacks_row "$build/shipped/Qmdb.dtd" SeedChanged
  rm -rf "$work"
  echo "Totals: $passed passed, $failed failed"
  [ "$failed" = 0 ]
}
trap 'failed=$((failed + 1)); echo "FAIL!  : interrupted"; exit 1' INT TERM
trap 'status=$?; finish || status=1; exit "$status"' EXIT

mkdir -p "$work/bin"
cat > "$work/bin/xvfb-run" <<EOF
#!/bin/sh
printf '%s\n' "\$@" > "$work/started"
EOF
chmod +x "$work/bin/xvfb-run"

run_command() {
  rm -f "$work/started"
  env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/bin:$PATH" QM_BUILD_DIR="$build" HENGYU_HOME="$home" \
    "$src/scripts/run.sh" > "$work/$1.log" 2>&1
  local status=$?
  [ "$status" = 0 ] || cat "$work/$1.log"
  check "$1: the run command succeeds" [ "$status" = 0 ]
  check "$1: it prints the program folder" grep -qx "Program folder: $home" "$work/$1.log"
  check "$1: it starts the program from the program folder" grep -qx "$home/Hengyu" "$work/started"
}

# 1. The first install.
run_command first-run
missing=""
while read -r rel; do
  [ -e "$home/$rel" ] || missing="$missing $rel"
done < <(cd "$build/shipped" && find . -mindepth 1 -printf '%P\n')
check "the first install holds every shipped file and folder${missing:+ (missing:$missing)}" [ -z "$missing" ]
check "the first install holds the program" same "$build/app/Hengyu" "$home/Hengyu"

# 2. A day's work, kept aside to compare.
sql "$home/Qmdb.dtd" "INSERT INTO QmSys (FCode, FType, FValue) VALUES ('InstallMarker', 'set', '今天的销售')"
printf '<!-- 药店调整的列宽 -->\n' >> "$home/Qmxml/QmSpjk.xml"
printf '<!-- 药店设计的报表 -->\n' >> "$home/Qmxml/Rpt101.rmf"
rm "$home/Qmxml/Rpt201.rmf"
printf '<Config version="1.3"/>\n' > "$home/Config.xml"
mkdir -p "$home/Log" "$home/20240315" "$home/Web/images"
printf '2024.03.15 09:00:00 database is locked\n' > "$home/Log/QmError.log"
cp "$home/Qmdb.dtd" "$home/20240315/Qmdb.dtd"
printf 'GSP\n' > "$home/Excel/GSP标准汇总表.xls"
printf 'GIF89a\n' > "$home/Web/images/1530123logo.gif"
pharmacy_files=(Qmdb.dtd Qmxml/QmSpjk.xml Qmxml/Rpt101.rmf Config.xml Log/QmError.log 20240315/Qmdb.dtd
                "Excel/GSP标准汇总表.xls" Web/images/1530123logo.gif)
for f in "${pharmacy_files[@]}"; do
  mkdir -p "$(dirname "$work/day/$f")"
  cp "$home/$f" "$work/day/$f"
done

# An older version of every program file, the executable still running.
while read -r rel; do
  printf 'an older version\n' > "$home/$rel"
done < "$build/program-files.txt"
cp "$(command -v sleep)" "$home/Hengyu"
"$home/Hengyu" 600 &
old_program=$!

# 3. The sources change.
app_db_before="$(sha256sum < "$build/app/Qmdb.dtd")"
app_layout_before="$(sha256sum < "$build/app/Qmxml/QmSpjk.xml")"
printf "\nINSERT INTO QmSys (FCode, FType, FValue) VALUES ('SeedChanged', 'set', '新版本');\n" >> "$src/db/seed.sql"
printf '<!-- 新版本的列 -->\n' >> "$src/resources/qmxml/QmSpjk.xml"
printf '<!-- 新版本的帮助样式 -->\n' >> "$src/resources/web/style1.txt"
touch "$src/$touched_test"

# 4. The update.
run_command update
check "the run command builds the program, not the tests" absent_from "$(basename "$touched_test")" "$work/update.log"
check "the build remade the shipped database" has_row "$build/shipped/Qmdb.dtd" SeedChanged
check "the build remade the shipped layout" grep -q '新版本的列' "$build/shipped/Qmxml/QmSpjk.xml"
check "the build left build/app/Qmdb.dtd as it was" [ "$(sha256sum < "$build/app/Qmdb.dtd")" = "$app_db_before" ]
check "the build left build/app/'s layout as it was" \
  [ "$(sha256sum < "$build/app/Qmxml/QmSpjk.xml")" = "$app_layout_before" ]
check "the build brought build/app/'s help style up to date" grep -q '新版本的帮助样式' "$build/app/Web/style1.txt"

check "the installed database keeps the day's row" has_row "$home/Qmdb.dtd" InstallMarker
check "the installed database is not the new shipped one" lacks_row "$home/Qmdb.dtd" SeedChanged
for f in "${pharmacy_files[@]}"; do
  check "the install kept $f" same "$work/day/$f" "$home/$f"
done
check "the install added the shipped template the folder lacked" same "$build/shipped/Qmxml/Rpt201.rmf" "$home/Qmxml/Rpt201.rmf"
while read -r rel; do
  check "the install brought $rel up to date" same "$build/app/$rel" "$home/$rel"
done < "$build/program-files.txt"
check "the new help style is installed" grep -q '新版本的帮助样式' "$home/Web/style1.txt"
check "the old program still runs from its own file" kill -0 "$old_program"
# 5. A folder that lost its database gets no empty one in its place.
mv "$home/Qmdb.dtd" "$work/Qmdb.dtd.lost"
QM_BUILD_DIR="$build" HENGYU_HOME="$home" "$src/scripts/install.sh" > "$work/lost.log" 2>&1
check "an install puts no empty database in place of a lost one" [ ! -e "$home/Qmdb.dtd" ]
check "it says that the database is missing" grep -q "has no database Qmdb.dtd" "$work/lost.log"

check "the install leaves no file of its own work behind" \
  [ -z "$(find "$work" -name '.*.new-*' -o -name 'Hengyu.install-*')" ]

#!/usr/bin/env bash
# Installs the built program into the pharmacy's program folder, ~/Hengyu
# ($HENGYU_HOME when set), and prints the folder's path. Run after the build.
#
# The first install copies the whole assembled folder build/app/. Later ones
# replace only the program's own files (listed by the build in
# build/program-files.txt: the executable, the .rcc files, Defxml, the help
# page styles) and add the shipped files the folder lacks, the database
# excepted. Everything else is
# the pharmacy's (Qmdb.dtd, Config.xml, Qmxml/, Log/, Excel/, day backups) and
# is never written once it exists.
set -euo pipefail
home="$(realpath -m "${HENGYU_HOME:-$HOME/Hengyu}")"
cd "$(dirname "$0")/.."
build="${QM_BUILD_DIR:-build}"
app="$build/app"
shipped="$build/shipped"
program_files="$build/program-files.txt"

if [ ! -f "$program_files" ] || [ ! -d "$shipped" ]; then
  echo "install.sh: $build holds no built program; build first (scripts/build.sh)" >&2
  exit 1
fi

# Writes src beside dst, then renames it over dst: a copy of the program still
# running from dst keeps its own file, and a failed copy leaves dst as it was.
replace() {
  local src="$1" dst="$2"
  local tmp
  tmp="$(dirname "$dst")/.$(basename "$dst").new-$$"
  mkdir -p "$(dirname "$dst")"
  if ! cp "$src" "$tmp"; then
    rm -f "$tmp"
    return 1
  fi
  mv -fT "$tmp" "$dst"
}

if [ ! -d "$home" ] || [ -z "$(ls -A "$home")" ]; then
  # Assembled beside the final place and renamed into it, so that a failed
  # copy never leaves a half program folder for the next install to take as
  # the pharmacy's.
  staging="$home.install-$$"
  mkdir -p "$staging"
  trap 'rm -rf "$staging"' EXIT
  cp -a "$app/." "$staging/"
  mv -T "$staging" "$home"   # replaces an empty folder of that name
  trap - EXIT
else
  while IFS= read -r rel; do
    [ -n "$rel" ] && replace "$app/$rel" "$home/$rel"
  done < "$program_files"
  # The shipped files the folder lacks: a folder, layout or template that is
  # new in this version, or one the pharmacy deleted. Not the database: an
  # empty one in place of the pharmacy's lost one would hide the loss, and the
  # first login on it would make a fresh administrator.
  (cd "$shipped" && find . -mindepth 1 -printf '%y %P\n') | while read -r type rel; do
    if [ -e "$home/$rel" ] || [ -L "$home/$rel" ]; then
      continue
    elif [ "$rel" = Qmdb.dtd ]; then
      echo "install.sh: $home has no database Qmdb.dtd; restore it from a backup" \
           "(or copy $(realpath "$shipped")/Qmdb.dtd there to start with an empty one)" >&2
    elif [ "$type" = d ]; then
      mkdir -p "$home/$rel"
    else
      replace "$shipped/$rel" "$home/$rel"
    fi
  done
fi
echo "Program folder: $home"

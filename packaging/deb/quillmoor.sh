#!/bin/sh
# Starts Quillmoor in the user's own working folder. The program reads its data by
# relative names and saves Settings.dat where it runs, so it runs in
# $XDG_DATA_HOME/quillmoor (by default ~/.local/share/quillmoor), prepared here:
# - every file of the read-only data pack gets a link there under its own relative
#   name, so an upgrade of the package reaches the user at once; a file or link of the
#   user's own under such a name is left as it is;
# - links into the pack whose file an upgrade took away are removed;
# - Settings.dat is copied from the pack only when the user has none.
# Nothing else in the folder is touched: the user's settings and music stay theirs.
set -eu

pack=/usr/share/games/quillmoor
program=/usr/lib/quillmoor/quillmoor

# An unset, empty or relative XDG_DATA_HOME means the default.
data_home=${XDG_DATA_HOME:-}
case $data_home in
  /*) ;;
  *) data_home="${HOME:?quillmoor: HOME is not set}/.local/share" ;;
esac
work="$data_home/quillmoor"

mkdir -p "$work/sound"

# A folder of the user's that cannot be read holds no links of ours: it does not stop
# the start.
find "$work" -xtype l -lname "$pack/*" -delete 2>/dev/null || :

(cd "$pack" && find . -type f ! -path ./Settings.dat) | while IFS= read -r file; do
  file=${file#./}
  target="$work/$file"
  if [ ! -e "$target" ] && [ ! -L "$target" ]; then
    mkdir -p "$(dirname "$target")"
    ln -s "$pack/$file" "$target"
  fi
done

if [ ! -e "$work/Settings.dat" ] && [ ! -L "$work/Settings.dat" ]; then
  cp -n "$pack/Settings.dat" "$work/Settings.dat"
fi

cd "$work"
exec "$program" "$@"

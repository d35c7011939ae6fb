# Shared by the desktop tests: a scratch run folder, so that no test reads or writes the
# operator's (where Settings.dat may have been saved and files swapped). Source it; it
# defines:
#   make_run_copy BINARY PACK DIR   DIR gets links to the binary and the pack's image/,
#                                   sound/, font/ and web/, and a copy of the pack's default
#                                   Settings.dat; prints DIR as an absolute path

make_run_copy() {
  local binary=$1 pack=$2 dir=$3 item
  mkdir -p "$dir"
  [ -x "$binary" ] || { echo "no program at $binary" >&2; return 1; }
  ln -sf "$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")" "$dir/quillmoor"
  for item in image sound font web; do
    [ -d "$pack/$item" ] || { echo "the pack $pack has no $item/" >&2; return 1; }
    ln -sfn "$(cd "$pack/$item" && pwd)" "$dir/$item"
  done
  cp "$pack/Settings.dat" "$dir/Settings.dat"
  (cd "$dir" && pwd)
}

# Wine for running the Windows build here. Source it; it defines:
#   wine_start PREFIX-FOLDER  makes (once) and starts a Wine prefix on $DISPLAY (or none):
#                             exports WINEPREFIX,
#                             WINE (the wine64 loader) and the settings below, and keeps
#                             a wineserver running until wine_stop
#   wine_stop                 ends that wineserver and every program still running in
#                             the prefix
# Run programs as "$WINE" prog.exe.

WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

wine_start() {
  export WINEPREFIX=$1
  export WINEARCH=win64
  # No offer to install Mono or Gecko; no debug channels on stderr.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINE
  # Wine lists the host's fonts (through fontconfig, so FONTCONFIG_FILE decides which)
  # in the prefix's font list: a prefix made with other fonts is made again.
  local fonts_stamp
  fonts_stamp="fonts: ${FONTCONFIG_FILE:-system} $(cat "${FONTCONFIG_FILE:-/dev/null}" 2>/dev/null | sha256sum)"
  if [ ! -f "$WINEPREFIX/.quillmoor-ready" ] ||
    [ "$(cat "$WINEPREFIX/.quillmoor-ready")" != "$fonts_stamp" ]; then
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    env -u DISPLAY "$WINE" wineboot --init >/dev/null 2>&1
    # Without a window manager each closing window would stall about 2 s.
    env -u DISPLAY "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
      >/dev/null 2>&1
    "$WINESERVER" -w
    echo "$fonts_stamp" >"$WINEPREFIX/.quillmoor-ready"
  fi
  # A server that stays up (it puts itself in the background): otherwise every program
  # started under Wine starts one, and Wine's services, again (seconds each).
  # Wine's desktop (explorer.exe) starts with the first program and keeps the screen it
  # found: start it on the display given now (none: a desktop without a screen).
  "$WINESERVER" -p
  "$WINE" cmd /c exit >/dev/null 2>&1 || true
}

wine_stop() {
  if [ -n "${WINEPREFIX:-}" ]; then
    "$WINESERVER" -k 2>/dev/null || true
  fi
}

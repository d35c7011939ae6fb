#!/usr/bin/python3
# A scripted IBus engine that behaves like a Japanese input method left in kana mode:
# letters compose romaji into kana, Space converts a composition ("さくら" -> "桜") or,
# with nothing composed, types a full-width space, Enter commits, Esc cancels, Backspace
# edits. It takes every letter and Space it is given, as such an input method does. Its
# preedit uses IBus's commit-on-reset mode, as Mozc does.
#
# Run with Debian's /usr/bin/python3 (python3-gi, gir1.2-ibus-1.0) on the session bus of
# a running ibus-daemon. It makes itself the global engine and writes one line per thing
# it sees or does to the log given as its argument, flushed at once, for the test to wait
# on: "ready", "focus-in", "focus-out", "reset", "key NAME", "cursor X Y W H",
# "preedit TEXT", "commit TEXT".
import sys

import gi

gi.require_version("IBus", "1.0")
from gi.repository import GLib, GObject, IBus  # noqa: E402

NAME = "quillmoor-kana"
ROMAJI = {
    "a": "あ", "i": "い", "u": "う", "e": "え", "o": "お",
    "ka": "か", "ki": "き", "ku": "く", "ke": "け", "ko": "こ",
    "sa": "さ", "si": "し", "su": "す", "se": "せ", "so": "そ",
    "ta": "た", "te": "て", "to": "と", "na": "な", "ne": "ね", "no": "の",
    "ra": "ら", "ri": "り", "ru": "る", "re": "れ", "ro": "ろ",
}
CONVERSIONS = {"さくら": "桜", "ねこ": "猫"}

log_file = open(sys.argv[1], "a", encoding="utf-8", buffering=1)


def log(line):
    log_file.write(line + "\n")


class KanaEngine(IBus.Engine):
    __gtype_name__ = "QuillmoorKanaEngine"

    def __init__(self, **kwargs):
        super().__init__(**kwargs)
        self.kana = ""     # composed kana, or the conversion shown
        self.pending = ""  # romaji waiting for its vowel
        self.converted = False

    def preedit(self):
        return self.kana + self.pending

    def show(self):
        text = self.preedit()
        ibus_text = IBus.Text.new_from_string(text)
        if self.converted and text:
            # The clause being converted, as real engines mark it.
            ibus_text.append_attribute(IBus.AttrType.BACKGROUND, 0x7F7F7F, 0, len(text))
        self.update_preedit_text_with_mode(ibus_text, len(text), bool(text),
                                           IBus.PreeditFocusMode.COMMIT)
        log("preedit " + text)

    def commit(self, text):
        self.kana = self.pending = ""
        self.converted = False
        self.update_preedit_text_with_mode(IBus.Text.new_from_string(""), 0, False,
                                           IBus.PreeditFocusMode.COMMIT)
        self.commit_text(IBus.Text.new_from_string(text))
        log("commit " + text)

    def do_process_key_event(self, keyval, keycode, state):
        if state & IBus.ModifierType.RELEASE_MASK:
            return False
        name = IBus.keyval_name(keyval) or str(keyval)
        log("key " + name)
        composing = bool(self.preedit())
        if name == "space":
            if not composing:
                self.commit("\u3000")
            else:
                self.kana = CONVERSIONS.get(self.kana, self.kana) + self.pending
                self.pending = ""
                self.converted = True
                self.show()
            return True
        if name in ("Return", "KP_Enter") and composing:
            self.commit(self.preedit())
            return True
        if name == "Escape" and composing:
            self.kana = self.pending = ""
            self.converted = False
            self.show()
            return True
        if name == "BackSpace" and composing:
            if self.pending:
                self.pending = self.pending[:-1]
            else:
                self.kana = self.kana[:-1]
            self.show()
            return True
        if len(name) == 1 and name.isalpha() and not state & IBus.ModifierType.CONTROL_MASK:
            if self.converted:
                # Typing on after a conversion commits it first.
                self.commit(self.preedit())
            self.pending += name.lower()
            if self.pending in ROMAJI:
                self.kana += ROMAJI[self.pending]
                self.pending = ""
            self.show()
            return True
        return False

    def do_focus_in(self):
        log("focus-in")

    def do_focus_out(self):
        log("focus-out")

    def do_reset(self):
        # The daemon commits the preedit itself (commit-on-reset mode).
        self.kana = self.pending = ""
        self.converted = False
        log("reset")

    def do_set_cursor_location(self, x, y, w, h):
        log("cursor %d %d %d %d" % (x, y, w, h))


def main():
    IBus.init()
    bus = IBus.Bus()
    if not bus.is_connected():
        log("no ibus-daemon")
        sys.exit(1)
    factory = IBus.Factory.new(bus.get_connection())
    factory.add_engine(NAME, GObject.type_from_name("QuillmoorKanaEngine"))
    component = IBus.Component(name="org.quillmoor.KanaEngine", description="test engine",
                               version="1", license="Expat", author="Quillmoor",
                               homepage="", command_line="", textdomain="")
    component.add_engine(IBus.EngineDesc(name=NAME, longname="Quillmoor kana",
                                         description="test engine", language="ja",
                                         license="Expat", author="Quillmoor", icon="",
                                         layout="us"))
    bus.register_component(component)
    loop = GLib.MainLoop()
    bus.connect("disconnected", lambda *_: loop.quit())

    # The global engine can be set only while an input context has the focus (the
    # program's window), and asynchronously: the daemon asks this very process to make
    # the engine. Try until it holds.
    state = {"asked": False}

    def asked(source, result):
        state["asked"] = False
        try:
            done = bus.set_global_engine_async_finish(result)
        except GLib.Error:
            done = False
        if done and not state.get("ready"):
            state["ready"] = True
            log("ready")

    def make_global():
        if state.get("ready"):
            return False
        if not state["asked"]:
            state["asked"] = True
            bus.set_global_engine_async(NAME, 2000, None, asked)
        return True

    GLib.timeout_add(200, make_global)
    loop.run()


main()

"""Debian's chromium, headless, driven over the DevTools protocol (python3-websocket).

Shared by the desktop tests of the web pages. A page is opened at a viewport of the
given size; the test waits for a condition in the page (the state it expects shown),
takes a screenshot (with a transparent default background when asked) and taps
elements as a finger would.
"""

import base64
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import urllib.request

import websocket


class BrowserError(Exception):
    pass


class Browser:
    def __init__(self, log_path):
        self.profile = tempfile.mkdtemp(prefix="quillmoor-chromium-")
        self.log = open(log_path, "ab")
        # A fresh profile and no first-run, sync or GPU: the same browser on any machine.
        self.process = subprocess.Popen(
            [
                "chromium", "--headless", "--no-sandbox", "--disable-gpu",
                "--no-first-run", "--no-default-browser-check", "--disable-extensions",
                "--disable-background-networking", "--disable-sync", "--hide-scrollbars",
                "--disable-crash-reporter", "--disable-breakpad",
                "--force-device-scale-factor=1", "--remote-debugging-port=0",
                "--remote-allow-origins=*", "--user-data-dir=" + self.profile,
                "about:blank",
            ],
            stdout=self.log, stderr=self.log,
            # A process group of its own: whatever it does to its group stays there, and
            # every process it started ends with it.
            start_new_session=True)
        try:
            self._connect()
        except BaseException:
            self._end_processes()
            raise
        self.next_id = 0
        self.call("Page.enable")
        self.call("Runtime.enable")

    def _connect(self):
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        end = time.monotonic() + 30
        port = None
        while time.monotonic() < end and port is None:
            if self.process.poll() is not None:
                raise BrowserError("chromium ended at its start (exit %d)" % self.process.returncode)
            try:
                with open(port_file) as f:
                    first = f.readline().strip()
                if first:
                    port = int(first)
            except (OSError, ValueError):
                time.sleep(0.1)
        if port is None:
            raise BrowserError("chromium did not open its debugging port")
        self.socket = None
        end = time.monotonic() + 20
        while self.socket is None:
            try:
                with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port, timeout=5) as r:
                    pages = [t for t in json.load(r) if t.get("type") == "page"]
                if pages:
                    self.socket = websocket.create_connection(
                        pages[0]["webSocketDebuggerUrl"], timeout=30, suppress_origin=True)
            except OSError:
                pass
            if self.socket is None:
                if time.monotonic() > end:
                    raise BrowserError("chromium's page target did not answer")
                time.sleep(0.2)

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise BrowserError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            # Events are not needed: the tests ask the page itself.

    def open(self, url, width, height, transparent=False, mobile=False):
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=1, mobile=mobile)
        self.call("Emulation.setTouchEmulationEnabled", enabled=mobile)
        if transparent:
            self.call("Emulation.setDefaultBackgroundColorOverride",
                      color={"r": 0, "g": 0, "b": 0, "a": 0})
        else:
            self.call("Emulation.setDefaultBackgroundColorOverride")
        self.call("Page.navigate", url=url)
        # The new document, not about:blank or the last page.
        self.wait_until("location.href === %s && document.readyState === 'complete'"
                        % json.dumps(url), 20, "the page did not load: " + url)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise BrowserError("in the page: %s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_until(self, expression, seconds, what):
        end = time.monotonic() + seconds
        while True:
            try:
                if self.evaluate("!!(%s)" % expression):
                    return
            except BrowserError:
                pass  # a page between documents
            if time.monotonic() > end:
                raise BrowserError("%s (waited %g s for %s)" % (what, seconds, expression))
            time.sleep(0.1)

    def fonts_ready(self, seconds=20):
        """Loads every font face the page declares (also one no element shows now) and
        fails unless all of them loaded: a page never falls back to the system's."""
        faces = self.evaluate(
            "Promise.race([new Promise(r => setTimeout(() => r(null), %d)),"
            " Promise.all([...document.fonts].map(f => f.load().then("
            "  () => f.family + ': loaded', () => f.family + ': failed')))])" % (seconds * 1000))
        if faces is None:
            raise BrowserError("the page's web fonts did not load within %d s" % seconds)
        if len(faces) < 2 or any(not f.endswith(": loaded") for f in faces):
            raise BrowserError("the page's web fonts: %s" % (", ".join(faces) if faces else "none"))
        self.wait_until("document.fonts.status === 'loaded'", seconds, "the page's fonts are not in use")

    def screenshot(self, path):
        # Two frames, so what the last change drew is on the screen.
        self.evaluate("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))")
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def rect(self, selector):
        """The element's box in viewport pixels: (x, y, width, height), or None."""
        return self.evaluate(
            "(() => { const e = document.querySelector(%s); if (!e) return null;"
            " const r = e.getBoundingClientRect();"
            " return [r.x, r.y, r.width, r.height]; })()" % json.dumps(selector))

    def tap(self, selector):
        """A finger's tap on the middle of the element, through the browser's input."""
        box = self.rect(selector)
        if not box or box[2] <= 0 or box[3] <= 0:
            raise BrowserError("nothing to tap: " + selector)
        x, y = box[0] + box[2] / 2, box[1] + box[3] / 2
        self.call("Input.dispatchTouchEvent", type="touchStart",
                  touchPoints=[{"x": x, "y": y}])
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        return box

    def type_text(self, text):
        self.call("Input.insertText", text=text)

    def close(self):
        try:
            self.call("Browser.close")
        except Exception:
            pass
        self._end_processes()

    def _end_processes(self):
        # The group ended before its leader is waited for, so that its id is still ours.
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process.wait()
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)

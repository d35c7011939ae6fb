"""The web pages of the running program in Debian's headless chromium, checked on their
pixels against what /api/state says. Used by tests/desktop/web_pages.sh; each command
opens a fresh browser, does one check, leaves its screenshot in OUT and ends with
status 1 and the reason when the page is wrong.

  waiting BASE OUT NAME WxH                 the display's quiet look off the timer screen
  display BASE OUT NAME WxH                 the audience display shows the window's state
  countdown BASE OUT NAME WxH               ... the start countdown's digit over everything
  paused BASE OUT NAME WxH                  ... "paused" and a clock that stands
  time-up BASE OUT NAME WxH                 the display and the overlay at zero: "TIME UP"
  banner  BASE OUT NAME WxH                 ... with the victory banner instead of the clock
  overlay BASE OUT NAME WxH QUERY RED-SIDE  the overlay with URL parameters QUERY: a bar
                                            on a transparent page, red on RED-SIDE
  remote-refused BASE OUT WRONG-PIN PIN     off the timer screen: a wrong PIN asks again,
                                            the right one is refused with a clear 409
  remote-start BASE OUT PIN                 on the timer screen: the PIN and a tap on
                                            Start start the match in the program
  remote-teams BASE OUT PIN                 each side's score and V buttons act on the team
                                            standing on that side of the field
  remote-busy BASE OUT PIN                  a dialog open in the window: a clear 503
  remote-locked BASE OUT WRONG-PIN          wrong PINs until the program refuses: a clear 429
  lost BASE OUT PID                         the program stopped (SIGSTOP) for a while: the
                                            display says the connection is lost, and
                                            comes back by itself when it goes on
  results BASE OUT NAME WxH                 the results page lists /matches.csv newest
                                            first: names as text, colours by side, the V
"""

import csv
import io
import json
import os
import signal
import sys
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_pixels as pp  # noqa: E402
from browser import Browser, BrowserError  # noqa: E402

RED = (255, 51, 0)
BLUE = (0, 127, 255)
WHITE = (255, 255, 255)


class CheckFailed(Exception):
    pass


def expect(condition, what):
    if not condition:
        raise CheckFailed(what)


def api_state(base):
    with urllib.request.urlopen(base + "api/state", timeout=10) as r:
        return json.load(r)


def size(text):
    w, h = text.split("x")
    return int(w), int(h)


def field_teams(state, red_on_left):
    red, blue = dict(state["red"], colour=RED), dict(state["blue"], colour=BLUE)
    return (red, blue) if red_on_left else (blue, red)


def seconds(clock):
    minutes, secs = clock.split(":")
    return int(minutes) * 60 + int(secs)


def clock_matches(shown, before, after):
    """The clock read from the picture is one the program showed around the shot (it
    counts down meanwhile when it runs)."""
    expect(seconds(after["clock"]) <= seconds(shown) <= seconds(before["clock"]),
           "the clock shows %s, the program %s then %s" % (shown, before["clock"], after["clock"]))


def check_display(browser, base, out, name, width, height):
    browser.open(base, width, height, mobile=width < height)
    browser.wait_until("document.getElementById('waiting').hidden", 20,
                       "the display did not leave its waiting look")
    browser.fonts_ready()
    before = api_state(base)
    # The page shows what the stream sent last; a running clock may tick meanwhile.
    browser.wait_until("document.getElementById('clock-text').textContent === %s"
                       % json.dumps(before["clock"]), 5, "the page's clock text lags")
    shot = os.path.join(out, name + ".png")
    browser.screenshot(shot)
    after = api_state(base)
    image = pp.load(shot)
    clock_box = browser.rect("#clock")
    expect(clock_box[0] >= 0 and clock_box[0] + clock_box[2] <= width, "the clock does not fit")
    expect(clock_box[2] >= 0.8 * width or clock_box[3] >= 0.4 * height,
           "the clock is only %dx%d on %dx%d" % (clock_box[2], clock_box[3], width, height))
    expect(browser.evaluate("document.documentElement.scrollWidth <= innerWidth && "
                            "document.documentElement.scrollHeight <= innerHeight"),
           "the display does not fit its screen")
    shown = pp.read_clock(image, clock_box)
    clock_matches(shown, before, after)
    left, right = field_teams(before, before["redOnLeft"])
    for side, team in (("left", left), ("right", right)):
        box = browser.rect("#" + side)
        colour = pp.fraction_near(image, box, team["colour"])
        expect(colour > 0.5, "the %s side is not in %s's colour (%.2f)" % (side, team["name"], colour))
        expect(box[0] < width / 2 if side == "left" else box[0] >= width / 2 - 4,
               "the %s side is not on the %s" % (side, side))
        shown_name = browser.evaluate("document.querySelector('#%s .name').textContent" % side)
        expect(shown_name == team["name"], "%s side's name %r, not %r" % (side, shown_name, team["name"]))
        ink = pp.count_near(image, browser.rect("#%s .name" % side), WHITE, 40)
        expect(ink > 20, "no letters of the %s side's name to see" % side)
        shown_score = browser.evaluate("document.querySelector('#%s .score').textContent" % side)
        expect(shown_score == str(team["score"]), "%s side's score %s" % (side, shown_score))
    # A name is text, whatever it looks like.
    expect(browser.evaluate("document.querySelectorAll('#field b, #banner b').length") == 0,
           "a team's name was put into the page as HTML")
    print("%s: %dx%d clock %s (program %s), %s on the left, %s on the right"
          % (name, width, height, shown, before["clock"], left["name"], right["name"]))


def check_waiting(browser, base, out, name, width, height):
    state = api_state(base)
    expect(state["screen"] != "timer", "the program is on the timer screen")
    browser.open(base, width, height)
    browser.wait_until("document.body.getAttribute('data-screen') === %s" % json.dumps(state["screen"]),
                       20, "the display did not get the program's state")
    browser.fonts_ready()
    shot = os.path.join(out, name + ".png")
    browser.screenshot(shot)
    image = pp.load(shot)
    whole = (0, 0, width, height)
    grey = pp.count_near(image, whole, (110, 110, 110), 30)
    expect(grey > 200, "no quiet words on the waiting display (%d pixels)" % grey)
    for colour, what in ((WHITE, "a clock"), (RED, "red"), (BLUE, "blue")):
        seen = pp.count_near(image, whole, colour, 40)
        expect(seen == 0, "the waiting display shows %s (%d pixels)" % (what, seen))
    print("%s: waiting look on %s (%d grey pixels)" % (name, state["screen"], grey))


def check_countdown(browser, base, out, name, width, height):
    browser.open(base, width, height)
    browser.wait_until("!document.getElementById('countdown').hidden", 10, "no countdown on the display")
    browser.fonts_ready()
    # The digit is read between the two states, so that it is one of theirs however
    # long each step takes (a digit read after the second state may be newer still).
    before = api_state(base)
    shot = os.path.join(out, name + ".png")
    browser.screenshot(shot)
    digit = browser.evaluate("document.getElementById('countdown-digit').textContent")
    after = api_state(base)
    counts = {str(s["countdown"]) for s in (before, after) if s["phase"] == "countdown"}
    expect(digit in counts, "the display counts %r, the program %s" % (digit, sorted(counts)))
    image = pp.load(shot)
    # The cross-hair's upper arm, above the ring.
    arm = int(0.05 * height)
    cross = pp.rows_with_light(image, (width // 2 - 2, 0, 5, arm))
    expect(cross == arm, "no cross-hair (%d of %d rows)" % (cross, arm))
    figure = pp.count_near(image, browser.rect("#countdown-digit"), WHITE, 30)
    expect(figure > 0.002 * width * height, "no digit to see (%d pixels)" % figure)
    expect(pp.count_near(image, (0, 0, width, height), RED, 12) == 0, "the teams show beside the countdown")
    print("%s: countdown %s" % (name, digit))


def check_paused(browser, base, out, name, width, height):
    browser.open(base, width, height)
    browser.wait_until("!document.getElementById('paused').hidden", 10, "no 'paused' on the display")
    browser.fonts_ready()
    state = api_state(base)
    expect(state["phase"] == "paused", "the program is not paused")
    shots = []
    for i in (1, 2):
        shot = os.path.join(out, "%s-%d.png" % (name, i))
        browser.screenshot(shot)
        shots.append(pp.load(shot))
        if i == 1:
            time.sleep(1.5)
    clocks = [pp.read_clock(image, browser.rect("#clock")) for image in shots]
    expect(clocks == [state["clock"]] * 2, "the paused clock reads %s, the program %s" % (clocks, state["clock"]))
    word = pp.count_near(shots[0], browser.rect("#paused"), (255, 255, 0), 30)
    expect(word > 30, "'paused' is not to be seen (%d pixels)" % word)
    print("%s: paused at %s" % (name, clocks[0]))


def check_time_up(browser, base, out, name, width, height):
    expect(api_state(base)["phase"] == "timeUp", "the program's time is not up")
    browser.open(base, width, height)
    browser.wait_until("!document.getElementById('time-up').hidden", 10, "no TIME UP on the display")
    browser.fonts_ready()
    shot = os.path.join(out, name + ".png")
    browser.screenshot(shot)
    image = pp.load(shot)
    top = browser.rect("#top")
    words = pp.count_near(image, browser.rect("#time-up"), (255, 0, 0), 16)
    expect(words > 0.05 * top[2] * top[3] * 0.2, "TIME UP is not to be seen in red (%d pixels)" % words)
    lit = pp.count_near(image, top, WHITE, 60)
    expect(lit == 0, "the clock shows beside TIME UP (%d white pixels)" % lit)

    browser.open(base + "overlay", width, height, transparent=True)
    browser.wait_until("!document.getElementById('time-up').hidden", 10, "no TIME UP on the overlay")
    browser.fonts_ready()
    shot = os.path.join(out, name + "-overlay.png")
    browser.screenshot(shot)
    image = pp.load(shot)
    middle = browser.rect("#middle")
    words = pp.count_near(image, middle, (255, 0, 0), 16)
    expect(words > 0.05 * middle[2] * middle[3], "the overlay's TIME UP is not to be seen (%d pixels)" % words)
    lit = pp.count_near(image, middle, WHITE, 60)
    expect(lit == 0, "the overlay shows its clock beside TIME UP (%d white pixels)" % lit)
    print("%s: TIME UP on the display and the overlay" % name)


def check_banner(browser, base, out, name, width, height):
    browser.open(base, width, height, mobile=width < height)
    browser.wait_until("!document.getElementById('banner').hidden", 20, "no banner on the display")
    browser.fonts_ready()
    state = api_state(base)
    winner = state["red"] if state["red"]["victory"] else state["blue"]
    expect(winner["victory"], "the program shows no V")
    colour = RED if winner is state["red"] else BLUE
    shot = os.path.join(out, name + ".png")
    browser.screenshot(shot)
    image = pp.load(shot)
    text = browser.evaluate("document.getElementById('banner').textContent")
    expect(text == winner["name"] + "のV", "the banner says %r" % text)
    top = browser.rect("#top")
    words = browser.rect("#banner")
    expect(words[2] > 0.3 * width, "the banner is only %d pixels wide" % words[2])
    inked = pp.count_near(image, words, colour, 16)
    expect(inked > 0.08 * words[2] * words[3], "the banner is not in the winner's colour (%d pixels)" % inked)
    other = pp.count_near(image, top, BLUE if colour == RED else RED, 16)
    expect(other == 0, "the banner shows the other team's colour")
    lit = pp.count_near(image, top, WHITE, 60)
    expect(lit == 0, "the clock still shows beside the banner (%d white pixels)" % lit)
    expect(browser.evaluate("document.querySelectorAll('#banner *').length") == 0,
           "the banner's name was put in as HTML")
    print("%s: banner %r in %s (%d pixels)" % (name, text, "red" if colour == RED else "blue", inked))


def check_overlay(browser, base, out, name, width, height, query, red_side):
    url = base + "overlay" + ("?" + query if query else "")
    browser.open(url, width, height, transparent=True)
    browser.wait_until("!document.getElementById('overlay').hidden", 20, "the overlay shows no bar")
    browser.fonts_ready()
    before = api_state(base)
    browser.wait_until("document.getElementById('clock-text').textContent === %s"
                       % json.dumps(before["clock"]), 5, "the overlay's clock text lags")
    shot = os.path.join(out, name + ".png")
    browser.screenshot(shot)
    after = api_state(base)
    image = pp.load(shot)
    expect(image.mode == "RGBA", "no alpha channel in the screenshot")

    # Opaque only where the bar (and the banner) is.
    parts = [browser.rect(s) for s in ("#bar", "#banner", "#lost")]
    parts = [p for p in parts if p and p[2] > 0]
    mask_outside = image.getchannel("A").copy()
    for x, y, w, h in parts:
        mask_outside.paste(0, (int(x) - 1, int(y) - 1, int(x + w) + 2, int(y + h) + 2))
    stray = sum(mask_outside.histogram()[1:])
    expect(stray == 0, "%d pixels outside the bar are not transparent" % stray)
    bar = browser.rect("#bar")
    inset = 0.012 * height * float(browser.evaluate(
        "getComputedStyle(document.documentElement).getPropertyValue('--scale')") or 1)
    inner = (int(bar[0] + inset) + 1, int(bar[1] + inset) + 1,
             int(bar[0] + bar[2] - inset) - 1, int(bar[1] + bar[3] - inset) - 1)
    clear, opaque, partly = pp.alpha_counts(image, inner)
    expect(clear == 0 and partly == 0, "the bar is not opaque (%d clear, %d partly)" % (clear, partly))
    everything = pp.opaque_box(image)
    print("%s: opaque box %s of %dx%d; bar %s" % (name, everything, width, height,
                                                   [round(v) for v in bar]))

    shown = pp.read_clock(image, browser.rect("#clock"))
    clock_matches(shown, before, after)
    red_box = browser.rect(".name.red")
    blue_box = browser.rect(".name.blue")
    expect(pp.fraction_near(image, red_box, RED) > 0.5, "the red name box is not red")
    expect(pp.fraction_near(image, blue_box, BLUE) > 0.5, "the blue name box is not blue")
    expect((red_box[0] < blue_box[0]) == (red_side == "left"), "red is not on the %s" % red_side)
    names = browser.evaluate("[...document.querySelectorAll('.name')].map(e => e.textContent)")
    want = [before["red"]["name"], before["blue"]["name"]]
    expect(names == (want if red_side == "left" else want[::-1]), "the names read %r" % names)
    print("%s: clock %s, red %r on the %s" % (name, shown, before["red"]["name"], red_side))
    return bar, everything


def overlay_with_place(browser, base, out, name, width, height, query, red_side, place, scale):
    bar, box = check_overlay(browser, base, out, name, width, height, query, red_side)
    margin = 0.02 * height * scale
    x0, y0, x1, y1 = box
    vertical, _, horizontal = place.partition("-")
    if vertical == "top":
        expect(abs(y0 - margin) <= 2, "the bar is not at the top (y %d)" % y0)
    else:
        expect(abs((height - y1) - margin) <= 2, "the bar is not at the bottom (y %d)" % y1)
    if horizontal == "left":
        expect(abs(x0 - margin) <= 2, "the bar is not at the left (x %d)" % x0)
    elif horizontal == "right":
        expect(abs((width - x1) - margin) <= 2, "the bar is not at the right (x %d)" % x1)
    else:
        expect(abs((x0 + x1) / 2 - width / 2) <= 2, "the bar is not centred (x %d-%d)" % (x0, x1))
    expect(abs(bar[3] - 0.07 * height * scale) <= 2, "the bar is %d high at scale %g" % (bar[3], scale))


def pin_form_shown(browser):
    return browser.evaluate("!document.getElementById('pin-form').hidden")


def enter_pin(browser, pin):
    browser.tap("#pin")
    browser.type_text(pin)
    browser.tap("#pin-ok")
    browser.wait_until("document.getElementById('pin-form').hidden", 5, "the PIN form stayed")


def message(browser):
    return browser.evaluate("[document.getElementById('message').className,"
                            " document.getElementById('message').textContent]")


def open_remote(browser, base):
    browser.open(base + "remote", 390, 844, mobile=True)
    browser.wait_until("document.getElementById('phase').textContent !== 'connecting'", 20,
                       "the remote shows no state")
    browser.fonts_ready()
    # Touch targets a finger can hit.
    small = browser.evaluate(
        "[...document.querySelectorAll('button')].filter(b => b.offsetParent)"
        ".map(b => b.getBoundingClientRect()).filter(r => r.width < 48 || r.height < 48).length")
    expect(small == 0, "%d buttons are smaller than 48 px" % small)
    expect(browser.evaluate("document.documentElement.scrollWidth <= innerWidth"),
           "the remote is wider than the phone")


def tap_and_wait(browser, selector, what):
    browser.evaluate("document.getElementById('message').hidden = true")
    browser.tap(selector)
    browser.wait_until("!document.getElementById('message').hidden || "
                       "!document.getElementById('pin-form').hidden", 10, "no answer to " + what)


def check_remote_refused(browser, base, out, wrong, pin):
    open_remote(browser, base)
    expect(pin_form_shown(browser), "the remote did not ask for the PIN")
    enter_pin(browser, wrong)
    tap_and_wait(browser, "#toggle", "Start with a wrong PIN")
    expect(pin_form_shown(browser), "a wrong PIN did not bring the PIN form back")
    kind, text = message(browser)
    expect(kind == "error" and "PIN" in text, "after a wrong PIN the remote says %r" % text)
    browser.screenshot(os.path.join(out, "remote-wrong-pin.png"))
    print("remote: wrong PIN: %r" % text)
    enter_pin(browser, pin)
    tap_and_wait(browser, "#toggle", "Start off the timer screen")
    kind, text = message(browser)
    expect(kind == "error" and "timer screen" in text, "off the timer screen the remote says %r" % text)
    browser.screenshot(os.path.join(out, "remote-refused.png"))
    state = api_state(base)
    expect(state["screen"] != "timer", "the program left the menu")
    print("remote: refused off the timer screen: %r" % text)


def check_remote_start(browser, base, out, pin):
    open_remote(browser, base)
    before = api_state(base)
    expect(before["screen"] == "timer" and before["phase"] == "ready",
           "the program is not ready to start (%s, %s)" % (before["screen"], before["phase"]))
    enter_pin(browser, pin)
    tap_and_wait(browser, "#toggle", "Start")
    kind, text = message(browser)
    expect(kind == "ok", "Start was answered %r" % text)
    end = time.monotonic() + 10
    while api_state(base)["phase"] not in ("countdown", "running"):
        expect(time.monotonic() < end, "the match did not start after the remote's Start")
        time.sleep(0.2)
    # The PIN is kept: the next command needs no form.
    browser.wait_until("document.getElementById('phase').textContent.startsWith('countdown')"
                       " || document.getElementById('phase').textContent === 'running'", 10,
                       "the remote does not show the match starting")
    expect(not pin_form_shown(browser), "the remote asked for the PIN again")
    browser.screenshot(os.path.join(out, "remote-started.png"))
    print("remote: Start answered %r; the program is at %s" % (text, api_state(base)["phase"]))


def wait_for_state(base, test, what, seconds=10):
    end = time.monotonic() + seconds
    while True:
        state = api_state(base)
        if test(state):
            return state
        expect(time.monotonic() < end, what)
        time.sleep(0.2)


def check_remote_teams(browser, base, out, pin):
    open_remote(browser, base)
    enter_pin(browser, pin)
    before = api_state(base)
    left, right = ("red", "blue") if before["redOnLeft"] else ("blue", "red")
    for side, team in (("left", left), ("right", right)):
        shown = browser.evaluate("document.querySelector('#%s-team .team-name').textContent" % side)
        expect(shown == before[team]["name"], "the remote's %s team is %r, not %s's %r"
               % (side, shown, team, before[team]["name"]))
    taps = (("#left-team button[data-delta='5']", left, 5),
            ("#right-team button[data-delta='-1']", right, -1),
            ("#left-team button[data-delta='1']", left, 1))
    scores = {"red": before["red"]["score"], "blue": before["blue"]["score"]}
    for selector, team, delta in taps:
        tap_and_wait(browser, selector, "%s %+d" % (team, delta))
        kind, text = message(browser)
        expect(kind == "ok", "%s %+d was answered %r" % (team, delta, text))
        scores[team] += delta
        wait_for_state(base, lambda s: s["red"]["score"] == scores["red"] and
                       s["blue"]["score"] == scores["blue"],
                       "the scores are not red %(red)d, blue %(blue)d" % scores)
    browser.wait_until("document.querySelector('#left-team .team-score').textContent === '%d'"
                       % scores[left], 5, "the remote does not show the left team's new score")
    # The right side's V shows that team's banner; tapped again, it is taken back.
    tap_and_wait(browser, "#right-team .victory", "V")
    wait_for_state(base, lambda s: s[right]["victory"] and not s[left]["victory"],
                   "the right side's V did not show %s's banner" % right)
    browser.wait_until("document.querySelector('#right-team .victory').classList.contains('on')", 5,
                       "the remote does not show the V as on")
    browser.screenshot(os.path.join(out, "remote-teams.png"))
    tap_and_wait(browser, "#right-team .victory", "V again")
    wait_for_state(base, lambda s: not s[right]["victory"], "the second V did not take the banner back")
    print("remote: left (%s) %d, right (%s) %d; the right V shown and taken back"
          % (left, scores[left], right, scores[right]))


def check_remote_busy(browser, base, out, pin):
    open_remote(browser, base)
    enter_pin(browser, pin)
    tap_and_wait(browser, "#reset", "Reset while a dialog is open")
    kind, text = message(browser)
    expect(kind == "error" and "busy" in text, "with a dialog open the remote says %r" % text)
    browser.screenshot(os.path.join(out, "remote-busy.png"))
    print("remote: busy: %r" % text)


def check_remote_locked(browser, base, out, wrong):
    open_remote(browser, base)
    for attempt in range(1, 8):
        expect(pin_form_shown(browser), "the remote did not ask for the PIN again")
        enter_pin(browser, wrong)
        tap_and_wait(browser, "#toggle", "Start with a wrong PIN")
        kind, text = message(browser)
        if "Too many" in text:
            break
        expect("PIN" in text, "after a wrong PIN the remote says %r" % text)
    expect(kind == "error" and "a minute" in text, "no 429 after %d wrong PINs: %r" % (attempt, text))
    browser.screenshot(os.path.join(out, "remote-locked.png"))
    print("remote: refused after %d wrong PINs: %r" % (attempt, text))


def check_lost(browser, base, out, pid):
    browser.open(base, 1280, 720)
    browser.wait_until("document.getElementById('waiting').hidden", 20, "the display shows no match")
    expect(browser.evaluate("document.getElementById('lost').hidden"), "connection lost at the start")
    os.kill(pid, signal.SIGSTOP)
    stopped = time.monotonic()
    try:
        # The heartbeat comes every 5 s: the last message came at most 5 s before the
        # stop, and the page gives up on the stream 15 s after it.
        browser.wait_until("!document.getElementById('lost').hidden", 20,
                           "the display did not notice the silent program")
        noticed = time.monotonic() - stopped
        browser.screenshot(os.path.join(out, "display-lost.png"))
    finally:
        os.kill(pid, signal.SIGCONT)
    expect(noticed >= 9, "'connection lost' after only %.1f s of silence" % noticed)
    image = pp.load(os.path.join(out, "display-lost.png"))
    word = pp.count_near(image, browser.rect("#lost"), (255, 255, 0), 40)
    expect(word > 30, "'connection lost' is not to be seen (%d pixels)" % word)
    browser.wait_until("document.getElementById('lost').hidden", 20,
                       "the display did not come back after the program went on")
    before = api_state(base)["clock"]
    browser.wait_until("document.getElementById('clock-text').textContent === %s" % json.dumps(before),
                       5, "the display does not follow the program again")
    print("lost: noticed after %.1f s of silence; back again at %s" % (noticed, before))


def check_results(browser, base, out, name, width, height):
    with urllib.request.urlopen(base + "matches.csv", timeout=10) as r:
        rows = list(csv.reader(io.StringIO(r.read().decode("utf-8-sig"), newline="")))[1:]
    expect(rows, "no match on record to show")
    browser.open(base + "results", width, height, mobile=width < height)
    browser.wait_until("document.querySelectorAll('#matches li').length === %d" % len(rows), 15,
                       "the page does not list the %d matches on record" % len(rows))
    browser.fonts_ready()
    shot = os.path.join(out, name + ".png")
    browser.screenshot(shot)
    image = pp.load(shot)
    newest_first = list(reversed(rows))
    for i, row in enumerate(newest_first):
        for team, (name_col, score_col, side_col) in (("first", (6, 7, 8)), ("second", (9, 10, 11))):
            selector = "#matches li:nth-child(%d) .%s" % (i + 1, team)
            expected = row[name_col]
            # The record's apostrophe that keeps a spreadsheet from a formula is not shown.
            if len(expected) > 1 and expected[0] == "'" and expected[1] in "=+-@\t\r":
                expected = expected[1:]
            shown = browser.evaluate("document.querySelector(%s).textContent"
                                     % json.dumps(selector + " .name"))
            expect(shown == expected, "match %d, %s team: %r, not %r" % (i + 1, team, shown, expected))
            score = browser.evaluate("document.querySelector(%s).textContent"
                                     % json.dumps(selector + " .score"))
            expect(score == row[score_col], "match %d, %s team's score %s" % (i + 1, team, score))
            v_shown = not browser.evaluate("document.querySelector(%s).hidden"
                                           % json.dumps(selector + " .v"))
            team_word = "Team 1" if team == "first" else "Team 2"
            expect(v_shown == (row[12] == team_word), "match %d, %s team's V" % (i + 1, team))
            if i < 3:
                colour = RED if row[side_col] == "red" else BLUE
                box = browser.rect(selector)
                if box[1] + box[3] <= height:
                    near = pp.fraction_near(image, box, colour)
                    expect(near > 0.3, "match %d, %s team not in %s (%.2f)"
                           % (i + 1, team, row[side_col], near))
    expect(browser.evaluate("document.querySelectorAll('#matches b').length") == 0,
           "a team's name was put into the page as HTML")
    print("%s: %d matches, newest %s against %s" % (name, len(rows), newest_first[0][6],
                                                    newest_first[0][9]))


def main(argv):
    command, base, out = argv[1], argv[2], argv[3]
    if not base.endswith("/"):
        base += "/"
    # Ended by the test's clean-up: the browser is closed on the way out all the same.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("web_pages_check: terminated"))
    browser = None
    try:
        browser = Browser(os.path.join(out, "chromium.log"))
        checks = {"waiting": check_waiting, "display": check_display,
                  "countdown": check_countdown, "paused": check_paused,
                  "time-up": check_time_up, "results": check_results}
        if command in checks:
            checks[command](browser, base, out, argv[4], *size(argv[5]))
        elif command == "banner":
            check_banner(browser, base, out, argv[4], *size(argv[5]))
        elif command == "overlay":
            query = argv[6]
            params = dict(p.split("=", 1) for p in query.split("&") if "=" in p)
            overlay_with_place(browser, base, out, argv[4], *size(argv[5]), query, argv[7],
                               params.get("pos", "top"), float(params.get("scale", 1)))
        elif command == "remote-refused":
            check_remote_refused(browser, base, out, argv[4], argv[5])
        elif command == "remote-start":
            check_remote_start(browser, base, out, argv[4])
        elif command == "remote-teams":
            check_remote_teams(browser, base, out, argv[4])
        elif command == "remote-busy":
            check_remote_busy(browser, base, out, argv[4])
        elif command == "remote-locked":
            check_remote_locked(browser, base, out, argv[4])
        elif command == "lost":
            check_lost(browser, base, out, int(argv[4]))
        else:
            raise CheckFailed("unknown command " + command)
    except (CheckFailed, BrowserError, pp.PixelError) as e:
        print("FAILED: %s: %s" % (command, e), file=sys.stderr)
        try:
            if browser:
                browser.screenshot(os.path.join(out, "at-failure-%s.png" % command))
        except Exception:
            pass
        return 1
    finally:
        if browser:
            browser.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

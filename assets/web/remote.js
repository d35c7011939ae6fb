// The referee's remote (remote.html): the PIN, the commands and their answers, the live state.
(function () {
  "use strict";
  var Q = window.Quillmoor;
  function $(id) { return document.getElementById(id); }
  var PIN_KEY = "quillmoor.pin";

  function storedPin() {
    try { return sessionStorage.getItem(PIN_KEY) || ""; } catch (e) { return memoryPin; }
  }
  var memoryPin = ""; // where storage is refused (private mode of some browsers)
  function keepPin(pin) {
    memoryPin = pin;
    try { if (pin) sessionStorage.setItem(PIN_KEY, pin); else sessionStorage.removeItem(PIN_KEY); } catch (e) {}
  }

  function say(text, isError) {
    var box = $("message");
    box.hidden = !text;
    box.className = isError ? "error" : "ok";
    Q.setText(box, text);
  }

  function askPin(why) {
    keepPin("");
    $("pin-form").hidden = false;
    $("pin").value = "";
    if (why) say(why, true);
    $("pin").focus();
  }

  $("pin-form").addEventListener("submit", function (event) {
    event.preventDefault();
    var pin = $("pin").value.trim();
    if (!/^[0-9]{6}$/.test(pin)) {
      say("The PIN is six digits.", true);
      return;
    }
    keepPin(pin);
    $("pin-form").hidden = true;
    say("PIN kept for this tab.", false);
  });
  $("forget").addEventListener("click", function () { askPin(""); say("", false); });

  var explain = {
    401: "Wrong or missing PIN: enter it again.",
    409: "Not now: the program is not on the timer screen, the start countdown is running, or the time is up (Reset first).",
    429: "Too many wrong PINs from this device: refused for a minute. Wait, then try again.",
    503: "The program is busy (a dialog may be open on it). Try again in a moment."
  };

  function send(path, what) {
    var pin = storedPin();
    if (!pin) {
      askPin("Enter the PIN first.");
      return;
    }
    fetch(path, { method: "POST", headers: { "X-Quillmoor-Pin": pin }, cache: "no-store" })
      .then(function (response) {
        return response.json().catch(function () { return {}; }).then(function (body) {
          if (response.ok) {
            say(what + ": " + (body.message || "done"), false);
          } else if (response.status === 401) {
            askPin(explain[401]);
          } else {
            var text = explain[response.status] || "Refused (" + response.status + ")";
            if (body.error) text += " [" + body.error + "]";
            say(text, true);
          }
        });
      })
      .catch(function () { say(what + ": the program could not be reached.", true); });
  }

  $("toggle").addEventListener("click", function () { send("/api/command/toggle", "Start / Pause"); });
  $("reset").addEventListener("click", function () { send("/api/command/reset", "Reset"); });

  // Each side's buttons act on the team standing there now.
  var standing = { left: "red", right: "blue" };
  ["left", "right"].forEach(function (side) {
    var box = $(side + "-team");
    box.querySelectorAll("button[data-delta]").forEach(function (button) {
      button.addEventListener("click", function () {
        var team = standing[side];
        var delta = button.getAttribute("data-delta");
        send("/api/command/score?team=" + team + "&delta=" + delta, team + " " + button.textContent);
      });
    });
    box.querySelector(".victory").addEventListener("click", function () {
      var team = standing[side];
      send("/api/command/victory?team=" + team, team + " V");
    });
  });

  var phaseWords = {
    ready: "ready", countdown: "start countdown", running: "running", paused: "paused", timeUp: "TIME UP"
  };

  function show(state) {
    var onTimer = state.screen === "timer";
    document.body.className = onTimer ? "" : "off-timer";
    Q.setText($("clock"), state.clock);
    var phase = onTimer ? (state.phase === "countdown" ? "countdown " + state.countdown : phaseWords[state.phase] || state.phase)
                        : "not on the timer screen (" + state.screen + ")";
    Q.setText($("phase"), phase);
    $("toggle").textContent = state.phase === "running" ? "Pause" : "Start";
    var teams = Q.sides(state, state.redOnLeft);
    ["left", "right"].forEach(function (side) {
      var team = teams[side];
      standing[side] = team.team;
      var box = $(side + "-team");
      box.className = "team " + team.team;
      Q.setText(box.querySelector(".team-name"), team.name);
      Q.setText(box.querySelector(".team-score"), team.score);
      var v = box.querySelector(".victory");
      v.className = "victory" + (team.victory ? " on" : "");
      Q.setText(v, team.victory ? "V (shown: tap to take back)" : "V");
    });
  }

  if (!storedPin()) askPin("");
  Q.watch(show, function (up) { $("connection").hidden = up; });
})();

// Shared by Quillmoor's pages: the live match state from /api/events, and small helpers.
//
// Quillmoor.watch(onState, onConnection) opens the event stream and calls
// onState(state) with every state the program sends (the JSON of /api/state), and
// onConnection(true|false) when the connection is up or lost. The server sends a
// heartbeat every 5 s; when nothing at all arrives for 15 s the connection counts as
// lost (a sleeping laptop, a Wi-Fi that dropped without closing the socket) and is
// opened afresh.
//
// Team names come from outside (anyone at the window types them): they only ever reach
// a page through textContent, never as HTML.
(function () {
  "use strict";

  var SILENCE_LIMIT_MS = 15000;
  var RETRY_MS = 2000;

  function watch(onState, onConnection) {
    var source = null;
    var silenceTimer = null;
    var retryTimer = null;
    var connected = null; // unknown until the first event or error

    function setConnected(value) {
      if (connected === value) return;
      connected = value;
      if (onConnection) onConnection(value);
    }

    function armSilenceTimer() {
      clearTimeout(silenceTimer);
      silenceTimer = setTimeout(function () {
        setConnected(false);
        reopen();
      }, SILENCE_LIMIT_MS);
    }

    function reopen() {
      if (source) {
        source.close();
        source = null;
      }
      clearTimeout(retryTimer);
      retryTimer = setTimeout(open, RETRY_MS);
    }

    function open() {
      source = new EventSource("/api/events");
      armSilenceTimer();
      source.addEventListener("state", function (event) {
        armSilenceTimer();
        var state;
        try {
          state = JSON.parse(event.data);
        } catch (e) {
          return; // a broken message: the next one replaces it
        }
        setConnected(true);
        onState(state);
      });
      source.addEventListener("heartbeat", function () {
        armSilenceTimer();
        setConnected(true);
      });
      source.onerror = function () {
        // The browser would retry by itself, but on its own schedule and not after a
        // stream that went silent: one way of reconnecting for both.
        setConnected(false);
        reopen();
      };
    }

    open();
  }

  // Sets an element's text; never parses it as HTML.
  function setText(element, text) {
    var value = text === undefined || text === null ? "" : String(text);
    if (element.textContent !== value) element.textContent = value;
  }

  // The teams as they stand on the field: {left, right}, each {team, colour, name,
  // score, victory} with team "red" or "blue". redOnLeft is the field's own (the
  // window: team 1 on the left) unless the page asked for other sides.
  function sides(state, redOnLeft) {
    var red = { team: "red", name: state.red.name, score: state.red.score, victory: state.red.victory };
    var blue = { team: "blue", name: state.blue.name, score: state.blue.score, victory: state.blue.victory };
    return redOnLeft ? { left: red, right: blue } : { left: blue, right: red };
  }

  // The team whose banner shows, or null.
  function winner(state) {
    if (state.red && state.red.victory) return { team: "red", name: state.red.name };
    if (state.blue && state.blue.victory) return { team: "blue", name: state.blue.name };
    return null;
  }

  window.Quillmoor = { watch: watch, setText: setText, sides: sides, winner: winner };
})();

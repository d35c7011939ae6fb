// The audience display (index.html): shows each state the program sends.
(function () {
  "use strict";
  var Q = window.Quillmoor;
  function $(id) { return document.getElementById(id); }

  function showSide(element, team) {
    element.className = "side " + team.team;
    Q.setText(element.querySelector(".name"), team.name);
    Q.setText(element.querySelector(".score"), team.score);
  }

  function show(state) {
    document.body.setAttribute("data-screen", state.screen);
    var onTimer = state.screen === "timer";
    $("waiting").hidden = onTimer;
    var counting = onTimer && state.phase === "countdown";
    $("countdown").hidden = !counting;
    Q.setText($("countdown-digit"), counting ? state.countdown : "");

    // As the window: the banner replaces the clock; at zero "TIME UP" does.
    var winner = Q.winner(state);
    var timeUp = !winner && state.phase === "timeUp";
    $("banner").hidden = !winner;
    if (winner) {
      $("banner").className = winner.team;
      Q.setText($("banner"), winner.name + "のV");
    }
    $("time-up").hidden = !timeUp;
    $("clock").hidden = !!winner || timeUp;
    $("paused").hidden = !!winner || timeUp || state.phase !== "paused";
    Q.setText($("clock-text"), state.clock);

    var teams = Q.sides(state, state.redOnLeft);
    showSide($("left"), teams.left);
    showSide($("right"), teams.right);
  }

  Q.watch(show, function (up) { $("lost").hidden = up; });
})();

// The stream overlay (overlay.html): its URL parameters, then each state the program sends.
(function () {
  "use strict";
  var Q = window.Quillmoor;
  function $(id) { return document.getElementById(id); }

  var params = new URLSearchParams(location.search);
  var places = ["top", "bottom", "top-left", "top-right", "bottom-left", "bottom-right"];
  var place = params.get("pos");
  $("overlay").className = places.indexOf(place) >= 0 ? place : "top";
  var scale = parseFloat(params.get("scale"));
  if (isFinite(scale) && scale > 0) {
    document.documentElement.style.setProperty("--scale", String(Math.min(4, Math.max(0.25, scale))));
  }
  var red = params.get("red");
  var swap = params.get("sides") === "swap";

  function redOnLeft(state) {
    if (red === "left") return true;
    if (red === "right") return false;
    return swap ? !state.redOnLeft : state.redOnLeft;
  }

  function showTeam(nameBox, scoreBox, team) {
    nameBox.className = "name " + team.team;
    Q.setText(nameBox.firstElementChild, team.name);
    Q.setText(scoreBox, team.score);
  }

  function show(state) {
    $("overlay").hidden = state.screen !== "timer";
    var teams = Q.sides(state, redOnLeft(state));
    showTeam($("left-name"), $("left-score"), teams.left);
    showTeam($("right-name"), $("right-score"), teams.right);

    var counting = state.phase === "countdown";
    var timeUp = state.phase === "timeUp";
    $("middle").className = timeUp ? "time-up" : "";
    $("time-up").hidden = !timeUp;
    $("clock").className = state.phase === "paused" ? "paused" : "";
    Q.setText($("clock-text"), state.clock);
    var word = counting ? "start " + state.countdown : state.phase === "paused" ? "paused" : "";
    $("state-word").hidden = !word;
    Q.setText($("state-word"), word);

    var winner = Q.winner(state);
    $("banner").hidden = !winner;
    if (winner) {
      $("banner").className = winner.team;
      Q.setText($("banner"), winner.name + "のV");
    }
  }

  Q.watch(show, function (up) { $("lost").hidden = up; });
})();

// The results page: Matches.csv read and shown newest first. Names come from outside:
// they reach the page through textContent only.
(function () {
  "use strict";

  var REFRESH_MS = 10000;
  // Started, Closed, Closed by, Clock, Reset time (s), Time run (s), Team 1, Team 1 score,
  // Team 1 side, Team 2, Team 2 score, Team 2 side, V
  var COLUMNS = 13;

  // RFC 4180: quoted cells may hold commas, quotes (doubled) and line ends.
  function parseCsv(text) {
    if (text.charCodeAt(0) === 0xfeff) text = text.slice(1);
    var rows = [], row = [], cell = "", quoted = false;
    for (var i = 0; i < text.length; i++) {
      var c = text[i];
      if (quoted) {
        if (c === '"' && text[i + 1] === '"') { cell += '"'; i++; }
        else if (c === '"') quoted = false;
        else cell += c;
      } else if (c === '"') {
        quoted = true;
      } else if (c === ",") {
        row.push(cell); cell = "";
      } else if (c === "\n" || c === "\r") {
        if (c === "\r" && text[i + 1] === "\n") i++;
        row.push(cell); rows.push(row); row = []; cell = "";
      } else {
        cell += c;
      }
    }
    if (cell !== "" || row.length) { row.push(cell); rows.push(row); }
    return rows;
  }

  // The record keeps a spreadsheet from taking a name for a formula with an apostrophe
  // before =, +, -, @, a tab or a carriage return: the page shows the name itself.
  function nameOf(cell) {
    return /^'[=+\-@\t\r]/.test(cell) ? cell.slice(1) : cell;
  }

  // 2027-01-02T10:15:00+09:00 as "2027-01-02 10:15:00".
  function timeOf(cell) {
    var m = /^(\d{4}-\d{2}-\d{2})T(\d{2}:\d{2}:\d{2})/.exec(cell);
    return m ? m[1] + " " + m[2] : cell;
  }

  function fillTeam(element, name, score, side, victory) {
    element.classList.add(side === "blue" ? "blue" : "red");
    element.querySelector(".name").textContent = nameOf(name);
    element.querySelector(".score").textContent = score;
    element.querySelector(".v").hidden = !victory;
  }

  function show(rows) {
    var list = document.getElementById("matches");
    var template = document.getElementById("match");
    var matches = rows.slice(1).filter(function (r) { return r.length >= COLUMNS; });
    matches.reverse();
    list.textContent = "";
    matches.forEach(function (r) {
      var item = template.content.firstElementChild.cloneNode(true);
      item.querySelector(".when").textContent = timeOf(r[0]) + " – " + timeOf(r[1]);
      fillTeam(item.querySelector(".first"), r[6], r[7], r[8], r[12] === "Team 1");
      fillTeam(item.querySelector(".second"), r[9], r[10], r[11], r[12] === "Team 2");
      item.querySelector(".how").textContent =
        (r[3] === "ran out" ? "TIME UP" : "止めた時点で終了") + " · " + r[5] + " / " + r[4] +
        " 秒 · " + r[2];
      list.appendChild(item);
    });
    var note = document.getElementById("note");
    note.hidden = matches.length !== 0;
    note.textContent = "まだ試合の記録はありません";
  }

  function load() {
    fetch("/matches.csv", { cache: "no-store" })
      .then(function (response) {
        if (response.status === 404) return "";
        if (!response.ok) throw new Error("HTTP " + response.status);
        return response.text();
      })
      .then(function (text) { show(parseCsv(text)); })
      .catch(function () {
        var note = document.getElementById("note");
        note.hidden = false;
        note.textContent = "記録を読めません (connection lost)";
      })
      .then(function () { setTimeout(load, REFRESH_MS); });
  }

  load();
})();

// SPDX-License-Identifier: MIT
// The snippet's part of the time-on-page proof: fetches a token from the
// handler script (the form's own action, so the same site) into the hidden
// field, then lets the form be sent. Fetched again every six hours so a
// page left open overnight still posts a token under a day old. Without
// this script the send button stays disabled.
(function () {
  var field = document.getElementById("mailvane-token");
  var send = field.form.querySelector('input[type="submit"]');
  function load() {
    fetch("@ACTION@?mailvane-token", {cache: "no-store", credentials: "same-origin"})
      .then(function (answer) { return answer.ok ? answer.text() : ""; })
      .then(function (token) { if (/^[0-9]+\.[0-9a-f]{64}$/.test(token)) { field.value = token; send.disabled = false; } });
  }
  load();
  setInterval(load, 216e5);
})();

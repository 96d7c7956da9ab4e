// The host application of the game in a browser: one function per row of the host's method table
// (host/HostMethods.h), called by name with the row's arguments. What only a phone's game service
// or store does is logged to the console, and the note the program gives for it shown
// (showNote); a toast is shown over the canvas; a policy page opens in
// a new tab; the device language is the browser's.
(function () {
  "use strict";
  const kToastMs = 2500;
  const toast = () => document.getElementById("toast");
  let toastTimer = 0;

  function show(text) {
    const el = toast();
    if (!el) return;
    el.textContent = text;
    el.classList.add("shown");
    clearTimeout(toastTimer);
    toastTimer = setTimeout(() => el.classList.remove("shown"), kToastMs);
  }

  function language() {
    const params = new URLSearchParams(location.search);
    return (params.get("lang") || navigator.language || "en").split(/[-_]/)[0].toLowerCase();
  }

  const host = {
    // Every call, for the page's tests: [name, args...].
    calls: [],
    doJniMessage(code, arg) { console.debug("host message", code, arg); },
    doJniMessageInt(code, value) { console.debug("host message (number)", code, value); },
    doAnalytics_ScreenName(name) { console.debug("screen", name); },
    doAnalytics_Event(category, action, label) { console.debug("event", category, action, label); },
    doMsgToast(text) { show(text); },
    doGameCall(entry) { console.debug("more games entry", entry); },
    agm_getLanguage() { return language(); },
    agm_getPackage() { return "com.brelvox.Torvanel"; },
    agm_openUrl(url) {
      // Only web pages; the new tab gets no handle on this one.
      if (/^https?:\/\//i.test(url)) window.open(url, "_blank", "noopener,noreferrer");
    },
    // No privacy consent is asked for in the browser.
    consentRequest() { return true; },
    getConsentProcessEnd() { return true; },
    getConsentOn() { return false; },
    showPrivacyOptions() {},
    // Not a row of the table: the program's own note of what only a phone does.
    showNote(text) { show(text); },
  };
  for (const name of Object.keys(host)) {
    if (typeof host[name] !== "function") continue;
    const f = host[name];
    host[name] = function (...args) {
      host.calls.push([name, ...args]);
      return f.apply(host, args);
    };
  }
  globalThis.torvanelHost = host;
})();

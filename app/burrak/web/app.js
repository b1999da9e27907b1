// The game as a web app, the page's side (loaded after burrak-page.js, before burrak.js):
// - the service worker (sw.js), so the game plays offline after the first visit;
// - "tap for sound": browsers start audio only from a touch, a click or a key;
// - in portrait on a phone, a request to turn it;
// - the browser's back gesture as the phone's back key, and a push of the data folder when the
//   page goes away (the game itself pushes after every save and preference write);
// - the pointer: a click on the game takes it (SDL asks for the pointer lock); the browser's own
//   Escape frees it, and a click takes it back, as on the desktop;
// - the host bridge behind the game's host calls (window.burrakHost): the privacy page and the
//   more-games link (codes 52 and 53) in a new tab, http and https only; orientation;
//   burrakHost.send(object, operation, argument) calls into the game by name, as a phone's host.
// The page's texts are the game's own phrases ("Web/..." in data/lang), read from the game's data.
"use strict";

(function () {
  const Module = (window.Module = window.Module || {});
  const web = (window.burrakWeb = { texts: {}, language: "en", offlineReady: false, events: [] });
  const isTouch = window.matchMedia("(pointer: coarse)").matches || "ontouchstart" in window;
  const standalone =
    window.matchMedia("(display-mode: fullscreen)").matches ||
    window.matchMedia("(display-mode: standalone)").matches ||
    navigator.standalone === true;

  // ---- the page's texts ----

  // Until the game's data is there, the phrase names stand in (as the game's own lookup does).
  function text(phrase) {
    return web.texts[phrase] || phrase;
  }

  function chooseLanguage() {
    // The game's own choice first (settings: Language), else the browser's.
    let chosen = "";
    try {
      const prefs = JSON.parse(new TextDecoder().decode(Module.FS.readFile("/persistent/prefs.json")));
      if (typeof prefs.Language === "string") chosen = prefs.Language;
    } catch (e) {
      chosen = "";
    }
    if (chosen === "en" || chosen === "zh-Hans") return chosen;
    const wanted = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || "en"];
    for (const l of wanted) {
      const low = String(l).toLowerCase();
      if (low.startsWith("zh")) return "zh-Hans";
      if (low.startsWith("en")) return "en";
    }
    return "en";
  }

  function loadTexts() {
    try {
      web.language = chooseLanguage();
      const table = JSON.parse(new TextDecoder().decode(Module.FS.readFile("/data/lang/" + web.language + ".json")));
      for (const key of Object.keys(table)) if (key.startsWith("Web/")) web.texts[key] = table[key];
      document.documentElement.lang = web.language === "zh-Hans" ? "zh-Hans" : "en";
    } catch (e) {
      console.warn("Burrak: the page's texts could not be read: " + e);
    }
    refreshTexts();
  }

  // ---- overlays ----

  const style = document.createElement("style");
  style.textContent = `
    .burrak-note { position: fixed; left: 50%; transform: translateX(-50%); z-index: 20; pointer-events: none;
      background: rgba(20, 14, 10, 0.82); color: #f2e6d0; font: 600 14px sans-serif; padding: 8px 16px;
      border-radius: 20px; border: 1px solid rgba(242, 200, 120, 0.5); white-space: nowrap; display: none; }
    .burrak-note svg { width: 1.2em; height: 1.2em; vertical-align: -0.25em; margin-right: 0.4em; }
    #burrak-sound { bottom: 12px; }
    #burrak-toast { bottom: 56px; }
    #burrak-install { top: 12px; left: 12px; transform: none; pointer-events: auto; cursor: pointer; }
    #burrak-turn { position: fixed; inset: 0; z-index: 30; display: none; flex-direction: column;
      align-items: center; justify-content: center; gap: 22px; background: #140e0a; color: #f2e6d0;
      font: 600 20px sans-serif; text-align: center; padding: 24px; }
    #burrak-turn svg { width: 96px; height: 96px; animation: burrak-turn 2.4s ease-in-out infinite; }
    @keyframes burrak-turn { 0%, 30% { transform: rotate(0deg); } 60%, 100% { transform: rotate(-90deg); } }
  `;
  document.head.appendChild(style);

  function element(tag, id, cls) {
    const e = document.createElement(tag);
    e.id = id;
    if (cls) e.className = cls;
    document.body.appendChild(e);
    return e;
  }
  const sound = element("div", "burrak-sound", "burrak-note");
  const toast = element("div", "burrak-toast", "burrak-note");
  const install = element("button", "burrak-install", "burrak-note");
  const turn = element("div", "burrak-turn");
  turn.innerHTML =
    '<svg viewBox="0 0 64 64" fill="none" stroke="#f2c878" stroke-width="4" stroke-linejoin="round">' +
    '<rect x="20" y="6" width="24" height="44" rx="4"/><circle cx="32" cy="43" r="2" fill="#f2c878"/>' +
    '<path d="M8 40 a24 24 0 0 0 18 18" stroke-linecap="round"/><path d="M20 58 l6 0 l0 -6" stroke-linecap="round"/></svg>' +
    '<div id="burrak-turn-text"></div>';

  function refreshTexts() {
    sound.innerHTML =
      '<svg viewBox="0 0 24 24" fill="#f2c878"><path d="M3 9h4l5-4v14l-5-4H3z"/>' +
      '<path d="M15.5 8.5a5 5 0 0 1 0 7M18 6a8.5 8.5 0 0 1 0 12" stroke="#f2c878" stroke-width="2" fill="none"' +
      ' stroke-linecap="round"/></svg>';
    sound.appendChild(document.createTextNode(text("Web/TapForSound")));
    document.getElementById("burrak-turn-text").textContent = text("Web/TurnPhone");
    install.textContent = text("Web/Install");
    if (toast.dataset.phrase) toast.textContent = text(toast.dataset.phrase);
  }

  function showToast(phrase, ms) {
    toast.dataset.phrase = phrase;
    toast.textContent = text(phrase);
    toast.style.display = "block";
    clearTimeout(showToast.timer);
    showToast.timer = setTimeout(() => (toast.style.display = "none"), ms || 4000);
  }

  // ---- sound: browsers start audio only from the player's own touch, click or key ----

  function audioContext() {
    return (Module.SDL2 && Module.SDL2.audioContext) || null;
  }
  function resumeAudio() {
    const ctx = audioContext();
    if (ctx && ctx.state === "suspended") ctx.resume().catch(() => {});
  }
  for (const type of ["pointerdown", "touchstart", "keydown", "mousedown"])
    window.addEventListener(type, resumeAudio, { capture: true, passive: true });
  setInterval(() => {
    const ctx = audioContext();
    const waiting = !!ctx && ctx.state !== "running";
    sound.style.display = waiting ? "block" : "none";
    web.soundWaiting = waiting;
  }, 250);

  // ---- portrait on a phone: ask to turn it ----

  const portrait = window.matchMedia("(orientation: portrait)");
  function checkOrientation() {
    const ask = isTouch && portrait.matches;
    turn.style.display = ask ? "flex" : "none";
    web.askingToTurn = ask;
  }
  portrait.addEventListener ? portrait.addEventListener("change", checkOrientation) : portrait.addListener(checkOrientation);
  window.addEventListener("resize", checkOrientation);
  checkOrientation();

  // Installed (or full screen) the page may hold the landscape orientation itself.
  function lockOrientation(kind) {
    if (!screen.orientation || !screen.orientation.lock) return false;
    if (!standalone && !document.fullscreenElement) return false;
    screen.orientation.lock(kind === "landscape" ? "landscape" : "portrait").catch(() => {});
    return true;
  }
  if (standalone) lockOrientation("landscape");

  // ---- installing ----

  let installPrompt = null;
  // Offered on the player's own visits only: a scripted run (?args=...) is a test's or a tool's.
  const scripted = new URLSearchParams(window.location.search).has("args");
  window.addEventListener("beforeinstallprompt", (event) => {
    event.preventDefault();
    installPrompt = event;
    web.installable = true;
    if (scripted) return;
    // Offered for a while, then left to the browser's own menu: it would cover the game's view.
    install.style.display = "block";
    clearTimeout(install.timer);
    install.timer = setTimeout(() => (install.style.display = "none"), 20000);
  });
  install.addEventListener("click", () => {
    if (!installPrompt) return;
    installPrompt.prompt();
    installPrompt.userChoice.finally(() => {
      installPrompt = null;
      install.style.display = "none";
    });
  });
  window.addEventListener("appinstalled", () => {
    install.style.display = "none";
  });

  // ---- offline: the service worker keeps every file of the site ----

  if ("serviceWorker" in navigator && window.isSecureContext) {
    navigator.serviceWorker
      .register("sw.js")
      .then((registration) => {
        const first = !navigator.serviceWorker.controller;
        const watch = (worker) => {
          if (!worker) return;
          worker.addEventListener("statechange", () => {
            if (worker.state === "activated") {
              web.offlineReady = true;
              if (first) showToast("Web/OfflineReady");
            }
          });
        };
        if (registration.active && !registration.installing) web.offlineReady = true;
        watch(registration.installing);
        registration.addEventListener("updatefound", () => watch(registration.installing));
      })
      .catch((error) => console.warn("Burrak: no offline copy: " + error));
  }

  // ---- the game running ----

  let running = false;
  function started() {
    running = true;
    loadTexts();
    const storage = Module.burrakStorage && Module.burrakStorage.state;
    if (storage && storage.lastError) showToast("Web/NoStorage", 6000);
    // The back gesture leaves a page: one step of history of our own takes it instead.
    history.pushState({ burrak: true }, "");
  }
  Module.onRuntimeInitialized = ((earlier) =>
    function () {
      if (earlier) earlier.apply(this, arguments);
      started();
    })(Module.onRuntimeInitialized);

  window.addEventListener("popstate", () => {
    if (!running) return;
    web.events.push("back");
    Module._burrak_web_back();
    history.pushState({ burrak: true }, "");
  });

  // The page may be closed without another word once it is hidden or left.
  const flush = () => {
    if (running && Module._burrak_web_flush) Module._burrak_web_flush();
  };
  window.addEventListener("pagehide", flush);
  document.addEventListener("freeze", flush);

  // ---- the host bridge ----

  function hostSettings() {
    try {
      return JSON.parse(new TextDecoder().decode(Module.FS.readFile("/data/tuning/host.json")));
    } catch (e) {
      return {};
    }
  }
  // Only web pages, resolved against the page's own address, in a new tab that cannot reach
  // back into the game's.
  function openLink(address) {
    let url;
    try {
      url = new URL(String(address), window.location.href);
    } catch (e) {
      return false;
    }
    if (url.protocol !== "http:" && url.protocol !== "https:") {
      console.warn("Burrak: not a web link, not opened: " + address);
      return false;
    }
    web.events.push("open " + url.href);
    window.open(url.href, "_blank", "noopener,noreferrer");
    return true;
  }
  window.burrakHost = {
    itemInfo(code) {
      web.events.push("code " + code);
      const settings = hostSettings();
      if (code === 52) return settings.PrivacyPageAddress ? openLink(settings.PrivacyPageAddress) : false;
      if (code === 53) return settings.MoreGamesAddress ? openLink(settings.MoreGamesAddress) : false;
      return true;
    },
    statisticInfo(first, second) {
      web.events.push("statistic " + first + " " + second);
      return true;
    },
    orientation(kind) {
      web.orientation = kind;
      return lockOrientation(kind);
    },
    openLink,
    send(object, operation, argument) {
      if (!running) return false;
      if (typeof argument === "number")
        return Module.ccall("burrak_web_host_send_int", "number", ["string", "string", "number"], [object, operation, argument | 0]) === 1;
      return Module.ccall("burrak_web_host_send", "number", ["string", "string", "string"], [object, operation, String(argument === undefined ? "" : argument)]) === 1;
    },
  };
})();

// The page around the game: the program's arguments from the address, its standard output in
// #output (a test reads the final state's JSON line there), its log in the console, and the
// frame count and first frame's time for whoever measures the page.
//
//   index.html?args=--new,--seed,7,--frames,600          the program's arguments, comma separated
//   index.html?fetch=scripts/dig.txt@/dig.txt&args=...   files fetched into its file system first
"use strict";

(function () {
  const query = new URLSearchParams(window.location.search);
  const args = query.get("args");
  const fetches = query.get("fetch");
  const status = document.getElementById("status");
  const output = document.getElementById("output");

  // What a test or a person can read about the run.
  // state(): the game's state of the moment (the final-state JSON, with the on-screen
  // controls' places in canvas pixels), or null before the program runs.
  const page = (window.burrakPage = {
    frames: 0,
    firstFrameMs: null,
    exited: null,
    state() {
      const m = window.Module;
      if (!m || !m._burrak_state_json || !page.frames) return null;
      return JSON.parse(m.UTF8ToString(m._burrak_state_json()));
    },
  });

  window.Module = {
    canvas: document.getElementById("canvas"),
    arguments: args ? args.split(",").filter((a) => a.length > 0) : [],
    print(text) {
      output.textContent += text + "\n";
      console.log(text);
    },
    printErr(text) {
      console.warn(text);
    },
    setStatus(text) {
      status.textContent = text;
      status.style.display = text ? "block" : "none";
    },
    // Called after each of the browser's frames runs the game's.
    postMainLoop() {
      if (page.frames++ === 0) {
        page.firstFrameMs = performance.now();
        status.style.display = "none";
      }
    },
    onExit(code) {
      page.exited = code;
    },
    preRun: [],
  };

  if (fetches) {
    window.Module.preRun.push(() => {
      for (const pair of fetches.split(",")) {
        const at = pair.lastIndexOf("@");
        if (at <= 0) continue;
        const url = pair.slice(0, at);
        const path = pair.slice(at + 1);
        const dependency = "fetch " + path;
        window.Module.addRunDependency(dependency);
        fetch(url)
          .then((reply) => {
            if (!reply.ok) throw new Error(url + ": HTTP " + reply.status);
            return reply.arrayBuffer();
          })
          .then((bytes) => window.Module.FS.writeFile(path, new Uint8Array(bytes)))
          .catch((error) => console.error("cannot fetch " + url + ": " + error))
          .finally(() => window.Module.removeRunDependency(dependency));
      }
    });
  }

  window.addEventListener("error", (event) => {
    status.textContent = "Burrak stopped: " + event.message;
    status.style.display = "block";
  });
})();

// Linked into burrak.js (--pre-js): the data folder in the browser. /persistent is an IDBFS
// folder: it lives in memory while the game runs, is filled from IndexedDB before main() starts,
// and is pushed back whole whenever the game asks (after every save commit and preference write;
// engine/services/persistent_storage.h says when).
//
// A push copies the folder at one moment and keeps all of it or none:
// - the local listing and every changed file are read in one go, with nothing of the game's in
//   between (a worker's file calls run on this thread between tasks, never inside one);
// - everything goes into IndexedDB in one transaction, which is abandoned on the first error, so
//   a tab closed in the middle, a full quota or a failed write leave the previous push whole.
// (IDBFS's own syncfs lists the folder before it reads the database and keeps what it wrote
// before an error; that could keep a folder in which no save is whole.)
"use strict";

Module["burrakStorage"] = (function () {
  var folder = "/persistent";
  var state = { mounted: false, loaded: false, pushes: 0, failures: 0, lastError: "" };

  function mount() {
    try {
      FS.mkdir(folder);
    } catch (e) {
      // already there
    }
    FS.mount(IDBFS, {}, folder);
    state.mounted = true;
  }

  // Before main(): the folder as IndexedDB kept it. Nothing there (a first visit, or storage
  // refused, as in some private windows): the game starts with an empty folder.
  function load() {
    addRunDependency("burrak-storage");
    FS.syncfs(true, function (err) {
      if (err) {
        state.lastError = String(err);
        console.warn("Burrak: saved games could not be read from the browser's storage: " + err);
      }
      state.loaded = true;
      removeRunDependency("burrak-storage");
    });
  }

  function push(done) {
    var node = FS.lookupPath(folder).node;
    var mountInfo = node.mount;
    IDBFS.getRemoteSet(mountInfo, function (err, remote) {
      if (err) return finish(err);
      // From here to the transaction's requests, one synchronous stretch: the copy.
      IDBFS.getLocalSet(mountInfo, function (err2, local) {
        if (err2) return finish(err2);
        var puts = [];
        Object.keys(local.entries).forEach(function (path) {
          var mine = local.entries[path];
          var kept = remote.entries[path];
          if (!kept || kept.timestamp.getTime() !== mine.timestamp.getTime()) puts.push(path);
        });
        var removes = Object.keys(remote.entries).filter(function (path) {
          return !local.entries[path];
        });
        if (!puts.length && !removes.length) return finish(null);
        var entries = [];
        try {
          puts.sort().forEach(function (path) {
            var stat = FS.stat(path);
            var entry = { timestamp: stat.mtime, mode: stat.mode };
            if (FS.isFile(stat.mode)) {
              // A copy, so later writes to the file do not reach the stored value.
              entry.contents = MEMFS.getFileDataAsTypedArray(FS.lookupPath(path).node).slice();
            }
            entries.push([path, entry]);
          });
        } catch (e) {
          return finish(e);
        }
        var db = remote.db;
        var tx;
        try {
          tx = db.transaction([IDBFS.DB_STORE_NAME], "readwrite", { durability: "strict" });
        } catch (e) {
          tx = db.transaction([IDBFS.DB_STORE_NAME], "readwrite");
        }
        var store = tx.objectStore(IDBFS.DB_STORE_NAME);
        var failed = null;
        var abandon = function (e) {
          if (failed) return;
          failed = e || new Error("the transaction failed");
          try {
            tx.abort();
          } catch (ignored) {
            // already ending
          }
        };
        tx.oncomplete = function () {
          finish(failed);
        };
        tx.onabort = function () {
          finish(failed || tx.error || new Error("the transaction was abandoned"));
        };
        try {
          entries.forEach(function (pair) {
            store.put(pair[1], pair[0]).onerror = function (e) {
              abandon(e.target.error);
            };
          });
          removes
            .sort()
            .reverse()
            .forEach(function (path) {
              store.delete(path).onerror = function (e) {
                abandon(e.target.error);
              };
            });
        } catch (e) {
          abandon(e);
        }
      });
    });
    var called = false;
    function finish(err) {
      if (called) return;
      called = true;
      state.pushes++;
      if (err) {
        state.failures++;
        state.lastError = String(err);
        console.warn("Burrak: the browser did not keep the data folder: " + err);
      }
      done(!err);
    }
  }

  if (typeof ENVIRONMENT_IS_PTHREAD === "undefined" || !ENVIRONMENT_IS_PTHREAD) {
    Module["preRun"] = Module["preRun"] || [];
    if (typeof Module["preRun"] === "function") Module["preRun"] = [Module["preRun"]];
    Module["preRun"].push(function () {
      mount();
      load();
    });
  }

  return {
    folder: folder,
    state: state,
    // The game's push (engine/platform/src/web_page.cpp): token comes back to the game.
    push: function (token) {
      push(function (ok) {
        Module["_burrak_web_storage_pushed"](token, ok ? 1 : 0);
      });
    },
  };
})();

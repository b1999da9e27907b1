// burrak-sim under node: the process's environment (BURRAK_DATA_DIR, BURRAK_ASSET_DIR...) is the
// program's, as it is for the desktop build.
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  if (typeof process !== "undefined" && process.env) Object.assign(ENV, process.env);
});

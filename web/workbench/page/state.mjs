// The application state: one object, made here and handed to every module
// that reads or changes it. A change is announced with changed(app, what),
// and the views that registered for `what` redraw.
//
//   app.engine      the engine bridge (engine.mjs), null until it is open
//   app.dom         the page's elements, found once (main.mjs)
//   app.method      the chosen method
//   app.work        per method, what the user gave (methods.mjs)
//   app.verdicts    per method and entry key, what the programs said of it:
//                   { text, accepted, message, shown } (the text it is about)
//   app.image       the open scan: { name, width, height, levels, file }
//   app.expected_scan  the scan a session was made on, until a scan is opened
//   app.view        { left, top, zoom, fitted }: the image pixel at the view's
//                   top-left corner, screen pixels per image pixel, and
//                   whether the scan is as fit() put it (not zoomed or moved)
//   app.selected    the selected point's number, or null
//   app.file_name   the block's file name, as the program is told it
//   app.result      the last calibration (calibrate.mjs), or null
//   app.stale       true when points or values changed after it
//   app.overlay     { svg, message, graticule, labels, round_trip, step }
//   app.mark        the pixel marked from a typed position, or null
//   app.residuals   lsqcal's report of the current points, or null
//   app.panel       the fields and table of the points panel (points.mjs)
//   app.pending_checks  typed values waiting to be checked (points.mjs)

import { empty_work, method_names } from "./methods.mjs";

export function new_state() {
  const work = {};
  const verdicts = {};
  for (const method of method_names) {
    work[method] = empty_work(method);
    verdicts[method] = {};
  }
  return {
    engine: null,
    dom: {},
    method: "conecal",
    work,
    verdicts,
    image: null,
    expected_scan: null,
    view: { left: 0, top: 0, zoom: 1 },
    selected: null,
    file_name: "map.txt",
    result: null,
    stale: false,
    overlay: { svg: null, message: "", graticule: true, labels: true, round_trip: false, step: "" },
    mark: null,
    residuals: null,
    panel: null,
    pending_checks: new Map(),
    listeners: new Map(),
  };
}

// Registers a view for a kind of change: "image", "view", "points",
// "values", "verdict" (one value's check), "method", "result", "overlay", "cursor".
export function on_change(app, what, redraw) {
  if (!app.listeners.has(what)) app.listeners.set(what, []);
  app.listeners.get(what).push(redraw);
}

export function changed(app, ...whats) {
  for (const what of whats) {
    for (const redraw of app.listeners.get(what) ?? []) redraw(app);
  }
}

export const current_work = (app) => app.work[app.method];
export const current_verdicts = (app) => app.verdicts[app.method];

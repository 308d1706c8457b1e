// The session file: a JSON text that reopens the work (method, points and
// typed values of every method, the block's file name, the overlay's
// settings, and the scan's name and size; the scan itself is opened
// again from its own file).
//
//   { "format": "velorin-workbench-session", "version": 1,
//     "method": "conecal", "file_name": "map.txt",
//     "scan": { "name": "sheet.png", "width": 4000, "height": 3000 },
//     "overlay": { "step": "", "round_trip": false },
//     "work": { "conecal": { "lat": [...], "lon": [...], "points": [...] }, ... } }

import { empty_work, method_names } from "./methods.mjs";

export const session_format = "velorin-workbench-session";

export function session_text(app) {
  return JSON.stringify({
    format: session_format,
    version: 1,
    method: app.method,
    file_name: app.file_name,
    scan: app.image ? { name: app.image.name, width: app.image.width, height: app.image.height } : null,
    overlay: { step: app.overlay.step, round_trip: app.overlay.round_trip },
    work: app.work,
  }, null, 1) + "\n";
}

const is_pixel = (v) => v === null || (Number.isInteger(v) && v >= -2147483648 && v <= 2147483647 && v !== -1);
const is_lsqcal_pixel = (v) => v === null || (Number.isFinite(v) && Math.abs(v) <= 2147483647);
const is_text = (v) => typeof v === "string" && v.length <= 200;

// One method's work from a session, checked against the form that
// empty_work gives; throws with the place of the first fault.
function checked_work(method, given) {
  const fresh = empty_work(method);
  const fault = (what) => { throw new Error(`${method}: ${what}`); };
  if (typeof given !== "object" || given === null) fault("not an object");
  for (const group of ["lat", "lon"]) {
    if (!(group in fresh)) continue;
    if (!Array.isArray(given[group]) || given[group].length !== fresh[group].length || !given[group].every(is_text)) fault(`${group} is not ${fresh[group].length} texts`);
    fresh[group] = [...given[group]];
  }
  if (method === "quadcal") {
    for (const axis of ["xs", "ys"]) {
      if (!Array.isArray(given[axis]) || given[axis].length !== 3 || !given[axis].every(is_pixel)) fault(`${axis} is not 3 pixels`);
      fresh[axis] = [...given[axis]];
    }
    if (!Array.isArray(given.nodes) || given.nodes.length !== 9) fault("nodes is not 9 positions");
    fresh.nodes = given.nodes.map((n, i) => {
      if (!is_text(n?.lat) || !is_text(n?.lon)) fault(`node ${i} has no latitude and longitude texts`);
      return { lat: n.lat, lon: n.lon };
    });
    return fresh;
  }
  if (!Array.isArray(given.points)) fault("points is not a list");
  if (method !== "lsqcal" && given.points.length !== fresh.points.length) fault(`not ${fresh.points.length} points`);
  if (given.points.length > 100000) fault("too many points");
  fresh.points = given.points.map((p, i) => {
    if (method === "conecal" || method === "rectcal") {
      if (p === null) return null;
      if (!is_pixel(p?.x) || !is_pixel(p?.y) || p.x === null || p.y === null) fault(`point ${i} is not a pixel`);
      return { x: p.x, y: p.y };
    }
    // lsqcal reads fractions of a pixel (the crossings the graticule finder found).
    const pixel = method === "lsqcal" ? is_lsqcal_pixel : is_pixel;
    if (!pixel(p?.x) || !pixel(p?.y) || !is_text(p?.lat) || !is_text(p?.lon)) fault(`point ${i} is not a pixel with a position`);
    // lsqcal: a point set aside from the fit stays set aside.
    return { x: p.x, y: p.y, lat: p.lat, lon: p.lon, ...(method === "lsqcal" && p.enabled === false ? { enabled: false } : {}) };
  });
  return fresh;
}

// The scan a session names: null, or its name and its size in pixels.
function checked_scan(given) {
  if (given === null || given === undefined) return null;
  const size = (v) => Number.isInteger(v) && v >= 1 && v <= 2147483647;
  if (typeof given !== "object" || Array.isArray(given) || !is_text(given.name) || !size(given.width) || !size(given.height)) {
    throw new Error("scan is not a name with a width and a height in pixels");
  }
  return { name: given.name, width: given.width, height: given.height };
}

// Reads a session text into the state (work, method, names, settings).
// Returns the scan it names, or throws with a message when the text is not
// a session the page wrote; the state is unchanged then.
export function open_session(app, text) {
  let data;
  try {
    data = JSON.parse(text);
  } catch (error) {
    throw new Error(`not a session file (${error.message})`);
  }
  if (data?.format !== session_format) throw new Error("not a session file of the workbench");
  const quoted = (v) => JSON.stringify(v)?.slice(0, 60) ?? String(v);
  if (data.version !== 1) throw new Error(`session version ${quoted(data.version)} is not known to this page`);
  if (!method_names.includes(data.method)) throw new Error(`unknown method ${quoted(data.method)}`);
  const scan = checked_scan(data.scan);
  if (data.file_name !== undefined && !is_text(data.file_name)) throw new Error("file_name is not a text");
  if (data.overlay !== undefined && (typeof data.overlay !== "object" || data.overlay === null ||
      (data.overlay.step !== undefined && !is_text(data.overlay.step)) ||
      (data.overlay.round_trip !== undefined && typeof data.overlay.round_trip !== "boolean"))) {
    throw new Error("overlay is not a step text and a round_trip true or false");
  }
  if (data.work !== undefined && (typeof data.work !== "object" || data.work === null || Array.isArray(data.work))) {
    throw new Error("work is not an object");
  }
  const work = {};
  for (const method of method_names) {
    work[method] = data.work?.[method] === undefined ? empty_work(method) : checked_work(method, data.work[method]);
  }
  app.work = work;
  for (const method of method_names) app.verdicts[method] = {};
  app.method = data.method;
  if (typeof data.file_name === "string" && data.file_name !== "") app.file_name = data.file_name;
  app.overlay.step = is_text(data.overlay?.step) ? data.overlay.step : "";
  app.overlay.round_trip = data.overlay?.round_trip === true;
  app.result = null;
  app.stale = false;
  app.selected = null;
  app.mark = null;
  return scan;
}

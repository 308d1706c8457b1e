// Finding the graticule on the scan, in the page: gridfind's finder from the
// engine's library face (library.mjs) runs on the scan's own pixels, which
// never leave the browser.
//
// - The ink: once a scan is open, its pixels are read a strip at a time
//   (drawn from the scan's tiles into a small canvas) and turned into one
//   byte of ink a pixel in the library's memory, by the rule gridfind
//   applies to image files; the scan is never held as RGBA a second time.
// - Find: the placed points of the current method with their positions are
//   the start crossings, the interval typed (offered from the method's grid)
//   the step; every crossing found becomes one of lsqcal's points, so that
//   lsqcal fits them and the residual table and the blunder warnings show as
//   for typed points. In conecal, quadcal, rectcal and rectfree the points
//   the method needs are taken from the crossings found, those nearest its
//   grid.
// - Snap: a clicked or dragged marker moves to the crossing under it, to a
//   fraction of a pixel (whole pixels for the calibrators, which read whole
//   pixels), unless Shift is held or the box is unticked.
//
// Hooks elsewhere: main.mjs calls attach_gridfind(app) once and passes each
// placed or moved pixel through snapped(app, pixel).

import { changed, on_change, current_work } from "./state.mjs";
import { point_count, point_pixel, traits } from "./methods.mjs";
import { check_all } from "./points.mjs";

const strip_rows = 256;     // rows of a tile read at a time
const snap_search = 8;      // pixels either side of the click looked in for the lines
const default_arm = 40;     // pixels of line looked at either side, before a find

// The page's one library instance, the engine's, once the engine is open.
function engine_library(app) {
  return new Promise((resolve, reject) => {
    const take = () => {
      if (app.engine.library) resolve(app.engine.library);
      else reject(new Error("this page's engine has no library"));
    };
    if (app.engine) take();
    else on_change(app, "engine", take);
  });
}

// --- the ink of the scan ---

// Reads the open scan's ink into the library, a strip at a time, yielding
// to the page between strips. Resolves to the ink image, or null when the
// scan changed meanwhile.
async function read_ink(app, state) {
  const scan = app.image;
  const library = await state.library;
  const ink = library.ink_image(scan.width, scan.height);
  const canvas = document.createElement("canvas");
  const context = canvas.getContext("2d", { willReadFrequently: true });
  for (const tile of scan.levels[0].tiles) {
    canvas.width = tile.width;
    canvas.height = Math.min(strip_rows, tile.height);
    for (let y = 0; y < tile.height; y += strip_rows) {
      const rows = Math.min(strip_rows, tile.height - y);
      context.clearRect(0, 0, tile.width, rows);
      context.drawImage(tile.bitmap, 0, y, tile.width, rows, 0, 0, tile.width, rows);
      ink.put_rgba(tile.x, tile.y + y, tile.width, context.getImageData(0, 0, tile.width, rows).data);
      await new Promise((resolve) => setTimeout(resolve, 0));
      if (app.image !== scan) {
        ink.free();
        return null;
      }
    }
  }
  return ink;
}

function scan_ink(app, state) {
  if (!app.image) return Promise.resolve(null);
  if (state.ink_of !== app.image) {
    state.ink_of = app.image;
    state.ink = read_ink(app, state).then((ink) => {
      state.ready = ink;
      document.body.dataset.gridfindInk = ink ? "ready" : "";
      return ink;
    });
  }
  return state.ink;
}

// --- the start crossings ---

// The placed points of the current method with their positions, read as the
// dialogue reads them: [{ lat, lon, x, y }].
function placed_points(app, library) {
  const method = app.method, work = current_work(app);
  const out = [];
  for (let i = 0; i < point_count(method, work); ++i) {
    const pixel = point_pixel(method, work, i);
    if (!pixel) continue;
    const texts = traits[method].grid_position?.(work, i) ??
      (method === "quadcal" ? work.nodes[i] : work.points[i]);
    const lat = library.read_angle(texts.lat ?? "", "latitude");
    const lon = library.read_angle(texts.lon ?? "", "longitude");
    if (lat.value === undefined || lon.value === undefined || texts.lat === "" || texts.lon === "") continue;
    out.push({ lat: lat.value, lon: lon.value, x: pixel.x, y: pixel.y });
  }
  return out;
}

// The interval offered from the method's grid: the smallest difference of
// its latitudes and of its longitudes, "LAT,LON"; "" when there is none.
function offered_step(app, library) {
  const method = app.method, work = current_work(app);
  const values = (key) => {
    let texts = [];
    if (method === "conecal" || method === "rectcal") texts = work[key];
    else if (method === "quadcal") texts = work.nodes.map((n) => n[key]);
    const read = texts.map((t) => library.read_angle(t, key === "lat" ? "latitude" : "longitude").value);
    return [...new Set(read.filter((v) => v !== undefined))].sort((a, b) => a - b);
  };
  const smallest = (list) => {
    let best = Infinity;
    for (let i = 1; i < list.length; ++i) best = Math.min(best, list[i] - list[i - 1]);
    return Number.isFinite(best) && best > 0 ? Number(best.toPrecision(9)) : null;
  };
  const lat = smallest(values("lat")), lon = smallest(values("lon"));
  if (lat === null && lon === null) return "";
  return `${lat ?? lon},${lon ?? lat}`;
}

// --- the crossings found ---

// The point lines of gridfind: [{ lat, lon, lat_text, lon_text, x, y }].
export function crossings_of(points) {
  const out = [];
  for (const line of points.split("\n")) {
    if (line === "" || line.startsWith("#")) continue;
    const [lat_text, lon_text, x, y] = line.split(" ");
    out.push({ lat: Number(lat_text), lon: Number(lon_text), lat_text, lon_text, x: Number(x), y: Number(y) });
  }
  return out;
}

// The typical directions of the parallels and meridians and the spacing of
// the crossings found, for the snap.
function lines_of(crossings) {
  const at = new Map(crossings.map((c) => [`${c.lat} ${c.lon}`, c]));
  let px = 0, py = 0, mx = 0, my = 0, spacing = Infinity;
  const lats = [...new Set(crossings.map((c) => c.lat))].sort((a, b) => a - b);
  const lons = [...new Set(crossings.map((c) => c.lon))].sort((a, b) => a - b);
  for (const c of crossings) {
    const east = at.get(`${c.lat} ${lons[lons.indexOf(c.lon) + 1]}`);
    const north = at.get(`${lats[lats.indexOf(c.lat) + 1]} ${c.lon}`);
    if (east) {
      px += east.x - c.x; py += east.y - c.y;
      spacing = Math.min(spacing, Math.hypot(east.x - c.x, east.y - c.y));
    }
    if (north) {
      mx += north.x - c.x; my += north.y - c.y;
      spacing = Math.min(spacing, Math.hypot(north.x - c.x, north.y - c.y));
    }
  }
  const unit = (x, y, fallback) => (Math.hypot(x, y) > 0 ? [x / Math.hypot(x, y), y / Math.hypot(x, y)] : fallback);
  return {
    parallel: unit(px, py, [1, 0]),
    meridian: unit(mx, my, [0, 1]),
    arm: Number.isFinite(spacing) ? Math.max(8, Math.min(80, spacing / 2 - 2)) : default_arm,
  };
}

// The points a calibrator needs from the crossings found: its grid's
// latitudes and longitudes when they are typed and every crossing of them
// was found, else the widest rows and columns whose crossings were all
// found. Sets the grid's values (decimal degrees) and the points' pixels
// (whole pixels, as the dialogues read them).
function fill_calibrator(app, crossings) {
  const method = app.method, work = current_work(app);
  const at = new Map(crossings.map((c) => [`${c.lat} ${c.lon}`, c]));
  const lats = [...new Set(crossings.map((c) => c.lat))].sort((a, b) => a - b);
  const lons = [...new Set(crossings.map((c) => c.lon))].sort((a, b) => a - b);
  const whole = (v) => Math.round(v);
  // rows and columns: the indexes of lats and lons, south to north, west to east.
  const all_found = (rows, cols) => rows.every((r) => cols.every((c) => at.has(`${lats[r]} ${lons[c]}`)));
  const widest = (wanted_rows, wanted_cols) => {
    for (let shrink = 0; shrink < Math.max(lats.length, lons.length); ++shrink) {
      for (let a = 0; a <= shrink; ++a) {
        const pick = (n, count, cut) => {
          const first = cut, last = n - 1 - (shrink - cut);
          if (last - first < count - 1) return null;
          return count === 2 ? [first, last] : [first, Math.round((first + last) / 2), last];
        };
        const rows = pick(lats.length, wanted_rows, a), cols = pick(lons.length, wanted_cols, a);
        if (rows && cols && all_found(rows, cols)) return { rows, cols };
      }
    }
    return null;
  };
  const three = method === "conecal" || method === "quadcal";
  const choice = widest(three ? 3 : 2, three ? 3 : 2);
  if (!choice) return false;
  const { rows, cols } = choice;
  const node = (r, c) => at.get(`${lats[rows[r]]} ${lons[cols[c]]}`);
  // Rows bottom to top (south first), columns left to right (west first).
  if (method === "conecal") {
    for (let r = 0; r < 3; ++r) work.lat[r] = lats[rows[r]].toString();
    for (let c = 0; c < 3; ++c) work.lon[c] = lons[cols[c]].toString();
    for (let i = 0; i < 9; ++i) {
      const n = node(Math.floor(i / 3), i % 3);
      work.points[i] = { x: whole(n.x), y: whole(n.y) };
    }
  } else if (method === "rectcal") {
    // bottom-left, bottom-right, top-left.
    work.lat[0] = lats[rows[0]].toString(); work.lat[1] = lats[rows[1]].toString();
    work.lon[0] = lons[cols[0]].toString(); work.lon[1] = lons[cols[1]].toString();
    [[0, 0], [0, 1], [1, 0]].forEach(([r, c], i) => {
      const n = node(r, c);
      work.points[i] = { x: whole(n.x), y: whole(n.y) };
    });
  } else if (method === "rectfree") {
    [[0, 0], [0, 1], [1, 0]].forEach(([r, c], i) => {
      const n = node(r, c);
      work.points[i] = { x: whole(n.x), y: whole(n.y), lat: n.lat_text, lon: n.lon_text };
    });
  } else if (method === "quadcal") {
    // One X a column and one Y a row: the mean of the column's and the row's crossings.
    for (let k = 0; k < 3; ++k) {
      const column = [0, 1, 2].map((r) => node(r, k)), row = [0, 1, 2].map((c) => node(k, c));
      work.xs[k] = whole(column.reduce((sum, n) => sum + n.x, 0) / 3);
      work.ys[k] = whole(row.reduce((sum, n) => sum + n.y, 0) / 3);
    }
    for (let i = 0; i < 9; ++i) {
      const n = node(Math.floor(i / 3), i % 3);
      work.nodes[i] = { lat: n.lat_text, lon: n.lon_text };
    }
  }
  return true;
}

// --- find ---

// Resolves once the page has drawn its next frame, so that what it says
// now is on screen; at once when the page is hidden and draws none.
function drawn() {
  return new Promise((resolve) => {
    if (document.visibilityState !== "visible") setTimeout(resolve, 0);
    else requestAnimationFrame(() => setTimeout(resolve, 0));
  });
}

async function find(app, state) {
  const d = state.dom;
  const say = (text, failed = false) => {
    d.status.textContent = text;
    d.status.classList.toggle("failure", failed);
  };
  if (!app.image) return say("Open a scan first.", true);
  let library;
  try {
    library = await state.library;
  } catch (error) {
    return say(`The finder did not start: ${error.message || error}`, true);
  }
  const starts = placed_points(app, library);
  if (starts.length < 3) {
    return say("Place three points near graticule crossings and give their positions first.", true);
  }
  const step = d.step.value.trim() || d.step.placeholder;
  if (!step) return say("Type the graticule's interval, such as 0.25, 15' or 0:05.", true);
  say("Reading the scan's ink…");
  d.find.disabled = true;
  document.body.dataset.gridfind = "running";
  try {
    const ink = await scan_ink(app, state);
    if (!ink) return say("The scan changed; find again.", true);
    say("Finding the crossings…");
    await drawn();  // the finder holds the page's thread for a second or more on a large scan
    const started = performance.now();
    const start_text = starts.map((p) => `${p.lat} ${p.lon} ${p.x} ${p.y}`).join("\n") + "\n";
    const run = library.gridfind(ink, start_text, ["--step", step, "--points", "starts.txt", app.image.name]);
    const took = performance.now() - started;
    d.status.dataset.findMs = took.toFixed(0);
    if (run.status !== 0) {
      return say(run.error.trim().split("\n").map((line) => line.replace(/^gridfind: /, "")).join(" "), true);
    }
    const crossings = crossings_of(run.points);
    state.found = crossings;
    state.lines = lines_of(crossings);
    state.points = run.points;
    const missed = run.points.split("\n").filter((line) => line.startsWith("# not found")).length;
    // Every crossing found is one of lsqcal's points.
    app.work.lsqcal = { points: crossings.map((c) => ({ x: c.x, y: c.y, lat: c.lat_text, lon: c.lon_text })) };
    app.verdicts.lsqcal = {};
    let note = "";
    if (app.method !== "lsqcal") {
      note = fill_calibrator(app, crossings)
        ? ` ${app.method}'s points are taken from them; all of them are lsqcal's points.`
        : ` Too few rows and columns were found whole for ${app.method}'s points; all of them are lsqcal's points.`;
    }
    say(`${crossings.length} crossings found, ${missed} not (${(took / 1000).toFixed(1)} s).${note}`);
    app.selected = null;
    if (app.result) app.stale = true;
    changed(app, "points", "values");
    check_all(app);
  } finally {
    d.find.disabled = false;
    document.body.dataset.gridfind = "done";
  }
}

// --- snap ---

// The pixel a click or a drag puts a point at: the crossing under it when
// snapping is on and one is found there; else the pixel itself.
export function snapped(app, pixel) {
  const state = app.gridfind;
  if (!state || !pixel || state.held || !state.dom.snap.checked || !state.ready || state.ink_of !== app.image) {
    return pixel;
  }
  const lines = state.lines ?? { parallel: [1, 0], meridian: [0, 1], arm: default_arm };
  const found = state.face.snap_crossing(state.ready, pixel.x, pixel.y,
    { parallel: lines.parallel, meridian: lines.meridian, search: snap_search, arm: lines.arm });
  if (found.reason !== undefined) return pixel;
  if (app.method !== "lsqcal") return { x: Math.round(found.x), y: Math.round(found.y) };
  const thousandths = (v) => Math.round(v * 1000) / 1000;
  return { x: thousandths(found.x), y: thousandths(found.y) };
}

// --- the panel ---

export function attach_gridfind(app) {
  const box = document.createElement("div");
  box.id = "gridfind";
  box.innerHTML = `
    <h3>Find the graticule</h3>
    <p class="hint">Place three points on graticule crossings with their positions, type the interval,
    and every crossing of the sheet is found on the scan, to a fraction of a pixel.</p>
    <label>Interval <input type="text" id="gridfind-step" size="10" autocomplete="off" spellcheck="false"
      title="degrees: 0.25, 15', 0:05; or latitude,longitude"></label>
    <button type="button" id="gridfind-find">Find the graticule</button>
    <label><input type="checkbox" id="gridfind-snap" checked> Snap to crossings (hold Shift: off)</label>
    <p id="gridfind-status" role="status"></p>`;
  const table = app.dom.point_table.closest(".table-box") ?? app.dom.point_table;
  table.after(box);
  const $ = (id) => box.querySelector(`#${id}`);
  const state = {
    dom: { step: $("gridfind-step"), find: $("gridfind-find"), snap: $("gridfind-snap"), status: $("gridfind-status") },
    library: null, face: null, ink_of: null, ink: null, ready: null,
    found: null, lines: null, points: "", held: false,
  };
  app.gridfind = state;
  state.library = engine_library(app).then((face) => (state.face = face));
  state.library.catch((error) => {
    state.dom.status.textContent = `The finder did not start: ${error.message || error}`;
  });
  state.dom.find.addEventListener("click", () => find(app, state));
  state.dom.step.addEventListener("keydown", (event) => {
    if (event.key === "Enter") state.dom.find.click();
  });
  // Shift held while clicking or dragging: no snap. Seen before the view's
  // own handlers, which place the point.
  for (const type of ["pointerdown", "pointermove", "pointerup"]) {
    window.addEventListener(type, (event) => { state.held = event.shiftKey; }, true);
  }
  const offer = async () => {
    try {
      state.dom.step.placeholder = offered_step(app, await state.library);
    } catch {
      // the status says why the finder did not start
    }
  };
  on_change(app, "method", offer);
  on_change(app, "values", offer);
  on_change(app, "image", () => {
    if (state.ready && state.ink_of !== app.image) state.ready.free();
    state.ready = null;
    state.found = null;
    state.lines = null;
    if (app.image) state.library.then(() => scan_ink(app, state)).catch(() => {});
  });
}

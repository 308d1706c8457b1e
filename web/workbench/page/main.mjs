// The workbench page: makes the application state, finds the page's
// elements, opens the engine, and connects the panels, the view and the
// keys to the modules that do the work.

import { new_state, on_change, changed, current_work } from "./state.mjs";
import { open_engine } from "./engine.mjs";
import { decode_scan, close_scan, attach_view, draw, fit, centre_on, publish_view } from "./image_view.mjs";
import * as points from "./points.mjs";
import { point_label, point_pixel, answer_text, grid_fields } from "./methods.mjs";
import { calibrate_dialogue, block_file_name } from "./calibrate.mjs";
import { make_overlay, show_layers, has_round_trip, grid_interval } from "./overlay.mjs";
import { cursor_reader, has_test_loops, pixel_of } from "./readout.mjs";
import { download, answers_name, blockexport_kinds, calibration_points, run_blockexport } from "./export.mjs";
import { session_text, open_session } from "./session.mjs";
import { attach_ed50 } from "./ed50.mjs";
import { run_lsqcal, residual_watch } from "./lsq.mjs";
import { attach_gridfind, snapped } from "./gridfind.mjs";
import { el, shown, stem } from "./text.mjs";

const scan_types = ["image/png", "image/jpeg", "image/webp"];

function find_elements(doc) {
  const $ = (id) => doc.getElementById(id);
  return {
    view: $("view"), canvas: $("scan-canvas"), overlay_layer: $("overlay-layer"), marker_layer: $("marker-layer"),
    drop_hint: $("drop-hint"), cursor_pixel: $("cursor-pixel"), cursor_geo: $("cursor-geo"), zoom_level: $("zoom-level"),
    side: $("side"), engine_status: $("engine-status"),
    open_scan: $("open-scan"), open_scan_hint: $("open-scan-hint"), scan_file: $("scan-file"), scan_info: $("scan-info"),
    open_session: $("open-session"), session_file: $("session-file"), session_status: $("session-status"),
    method: $("method"), method_summary: $("method-summary"), values_summary: $("values-summary"),
    grid_fields: $("grid-fields"), point_table: $("point-table"), hint: $("point-hint"),
    file_name: $("file-name"), calibrate: $("calibrate"), calibrate_status: $("calibrate-status"),
    result: $("result"), block: $("block"), transcript: $("transcript"),
    show_graticule: $("show-graticule"), show_labels: $("show-labels"), show_round_trip: $("show-round-trip"),
    show_markers: $("show-markers"), step: $("step"), redraw: $("redraw"), overlay_status: $("overlay-status"),
    mark_form: $("mark-form"), mark_lat: $("mark-lat"), mark_lon: $("mark-lon"), mark_status: $("mark-status"),
    save_block: $("save-block"), save_answers: $("save-answers"), save_session: $("save-session"),
    export_box: $("export-box"), save_status: $("save-status"),
    ed50_input: $("ed50-input"), ed50_convert: $("ed50-convert"), ed50_save: $("ed50-save"),
    ed50_status: $("ed50-status"), ed50_table: $("ed50-table"), ed50_csv: $("ed50-csv"),
    grid_figure_image: $("grid-figure-image"),
    tabs: { workbench: $("tab-workbench"), ed50: $("tab-ed50"), help: $("tab-help") },
    pages: { workbench: $("workbench-page"), ed50: $("ed50-page"), help: $("help-page") },
  };
}

// --- drawing, once a frame at most ---

function view_redrawer(app) {
  let queued = false;
  return () => {
    publish_view(app);
    if (queued) return;
    queued = true;
    requestAnimationFrame(() => {
      queued = false;
      draw(app, app.dom.show_markers.checked ? points.view_marks(app) : { points: [], lines: [], mark: null });
    });
  };
}

// --- the scan ---

async function open_scan(app, file) {
  const d = app.dom;
  if (!scan_types.includes(file.type) && !/\.(png|jpe?g|webp)$/i.test(file.name)) {
    d.scan_info.textContent = `${file.name} is not a PNG, JPEG or WebP image.`;
    return;
  }
  d.scan_info.textContent = `Opening ${file.name}…`;
  d.view.setAttribute("aria-busy", "true");
  const started = performance.now();
  let image;
  try {
    image = await decode_scan(file);
  } catch (error) {
    d.scan_info.textContent = `${file.name} cannot be opened: the browser cannot decode it (${error.message || error}).`;
    d.view.removeAttribute("aria-busy");
    return;
  }
  const took = performance.now() - started;
  close_scan(app.image);
  const expected = app.expected_scan;
  app.image = { ...image, name: file.name, file };
  app.mark = null;
  d.drop_hint.hidden = true;
  d.view.removeAttribute("aria-busy");
  d.scan_info.textContent = `${file.name}: ${image.width} × ${image.height} pixels.`;
  d.scan_info.dataset.openMs = took.toFixed(0);
  if (expected && (expected.width !== image.width || expected.height !== image.height)) {
    d.scan_info.textContent += ` The session was made on ${expected.name}, ${expected.width} × ${expected.height} pixels: the points may not fit this scan.`;
  }
  app.expected_scan = null;
  fit(app);
  changed(app, "image", "points");
  if (app.result?.ok) make_overlay(app);
  d.view.focus({ preventScroll: true });
}

// --- calibrating ---

function missing_words(app, missing, refused) {
  const method = app.method;
  const fields = grid_fields(method);
  const name = (e) => {
    const [kind, a, b] = e.key.split(":");
    if (kind === "lat" || kind === "lon") return fields.find((f) => f.key === e.key).label.toLowerCase();
    if (kind === "pixel") return `point ${a} (${point_label(method, Number(a))})`;
    if (kind === "grid") return `the ${a === "x" ? ["left", "middle", "right"][b] + " column" : ["bottom", "middle", "top"][b] + " row"} of the pixel grid`;
    return `the ${b === "lat" ? "latitude" : "longitude"} of point ${a}`;
  };
  const unique = (list) => [...new Set(list.map(name))];
  const parts = [];
  if (missing.length) parts.push(`missing: ${unique(missing).join(", ")}`);
  if (refused.length) parts.push(`refused or still being checked: ${unique(refused).join(", ")}`);
  return parts.join("; ");
}

async function calibrate(app) {
  const d = app.dom;
  const method = app.method;
  if (!app.engine) {
    d.calibrate_status.textContent = "The engine is still starting.";
    return;
  }
  app.file_name = block_file_name(d.file_name.value);
  d.file_name.value = app.file_name;
  let result;
  d.calibrate_status.textContent = `Running ${method}…`;
  // The page stays live while the program runs (lsqcal's in a worker): the
  // result keeps the points it was made with, and is stale at once if the
  // work changed meanwhile.
  const work_before = JSON.stringify(app.work[method]);
  const points_before = calibration_points(app, method);
  if (method === "lsqcal") {
    result = await run_lsqcal(app, app.file_name);
    if (result.missing) {
      d.calibrate_status.textContent = `Not yet: ${result.missing}.`;
      return;
    }
  } else {
    const { entries, missing, refused, ready } = points.entries_ready(app);
    if (!ready) {
      d.calibrate_status.textContent = `Not yet: ${missing_words(app, missing, refused)}.`;
      return;
    }
    result = await calibrate_dialogue(app, method, entries, app.file_name);
  }
  app.result = result;
  app.stale = JSON.stringify(app.work[method]) !== work_before;
  app.mark = null;
  app.overlay.svg = null;
  d.overlay_layer.replaceChildren();
  d.step.placeholder = grid_interval(app, method) ?? "";
  result.points = points_before;
  changed(app, "result", "points");
  if (result.ok) make_overlay(app);
}

// The block as the pane shows it: the blanks that lead every line (22 in
// the programs' layout) left out, so that the numbers fit; the file saved is
// the program's own, blanks and all.
function shown_block(text) {
  const lines = text.replaceAll("\r\n", "\n").split("\n");
  const lead = Math.min(...lines.filter((l) => l.trim() !== "").map((l) => l.length - l.trimStart().length));
  return lines.map((l) => l.slice(Number.isFinite(lead) ? lead : 0)).join("\n");
}

function show_result(app) {
  const d = app.dom;
  const r = app.result;
  d.result.hidden = !r;
  if (!r) {
    d.calibrate_status.textContent = "";
    return;
  }
  d.calibrate_status.replaceChildren(r.ok
    ? el("span", { class: "ok" }, `${r.program} wrote ${r.name} (${r.block.length} bytes).`)
    : el("span", { class: "failure", role: "alert" }, r.failure));
  if (r.ok && r.warning) d.calibrate_status.append(" ", el("span", { class: "failure", role: "alert" }, r.warning));
  if (app.stale) d.calibrate_status.append(el("span", { class: "stale" }, " The points or values changed since: calibrate again."));
  d.block.textContent = r.ok ? shown_block(r.block_text) : "";
  d.block.hidden = !r.ok;
  d.transcript.textContent = r.transcript;
  d.save_block.disabled = !r.ok;
  show_exports(app);
}

// --- the check panel ---

function show_overlay_state(app) {
  const d = app.dom;
  d.overlay_status.textContent = app.overlay.message || (app.overlay.svg
    ? (has_round_trip(app) ? "Graticule and round-trip layer by blockview." : "Graticule by blockview (a three-value block inverts exactly: no round-trip layer).")
    : "");
  layers_shown(app);
}

// Shows the overlay's layers as chosen; a fitted scan is fitted anew, so
// that it stays clear of the round-trip legend as that comes and goes.
function layers_shown(app) {
  show_layers(app);
  if (app.view?.fitted) fit(app);
}

function mark_position(app) {
  const d = app.dom;
  const r = app.result;
  if (!has_test_loops(r)) {
    d.mark_status.textContent = "Calibrate first.";
    return;
  }
  const answer = pixel_of(app.engine.library, r, d.mark_lat.value, d.mark_lon.value);
  if (answer.exit) {
    d.mark_status.textContent = "E is the exit answer: the test loop ends without a pixel.";
    return;
  }
  if (answer.refused) {
    d.mark_status.textContent = `${r.program} refused the ${answer.refused}` +
      (answer.message ? `: ${answer.message}.` : ".");
    return;
  }
  app.mark = { x: answer.x, y: answer.y, label: `${d.mark_lat.value} / ${d.mark_lon.value}` };
  d.mark_status.textContent = `${r.program} puts it at X = ${answer.x}, Y = ${answer.y}.`;
  if (app.image) centre_on(app, answer.x, answer.y);
  changed(app, "points");
}

// --- saving ---

function save_answers(app) {
  const r = app.result;
  if (r) {
    download(answers_name(r.name ?? app.file_name), r.answers, "text/plain");
    return;
  }
  if (app.method === "lsqcal") {
    app.dom.save_status.textContent = "Calibrate first: the answer file of lsqcal is its point list.";
    return;
  }
  const { entries, missing } = points.entries_ready(app);
  if (missing.length) {
    app.dom.save_status.textContent = "Not every answer is there yet: calibrate first, or fill in every value.";
    return;
  }
  download(answers_name(app.file_name), answer_text(entries, block_file_name(app.dom.file_name.value)), "text/plain");
}

function show_exports(app) {
  const d = app.dom;
  const box = d.export_box;
  const r = app.result;
  box.replaceChildren();
  box.hidden = !(app.engine && r?.ok && app.image);
  if (box.hidden) return;
  box.append(el("span", {}, "blockexport: "));
  for (const kind of blockexport_kinds(r, app.image)) {
    box.append(el("button", {
      type: "button",
      onclick: async () => {
        d.save_status.textContent = `Running blockexport ${kind.option}…`;
        const made = await run_blockexport(app.engine, r, app.image, kind);
        if (made.message) {
          d.save_status.textContent = made.message;
          return;
        }
        for (const [name, bytes] of Object.entries(made.files)) download(name, bytes);
        d.save_status.textContent = `Saved ${Object.keys(made.files).join(", ")}.`;
      },
    }, kind.label));
  }
}

// --- pages and keys ---

function show_page(app, name) {
  for (const [page, tab] of Object.entries(app.dom.tabs)) {
    tab.setAttribute("aria-selected", String(page === name));
    app.dom.pages[page].hidden = page !== name;
  }
  if (name === "help") app.dom.pages.help.focus();
  if (name === "workbench") changed(app, "view");
}

function attach_keys(app) {
  const d = app.dom;
  document.addEventListener("keydown", (event) => {
    if (event.key === "F1") {
      event.preventDefault();
      show_page(app, "help");
      return;
    }
    const typing = event.target.closest?.("input, textarea, select, [contenteditable]");
    if (typing || event.ctrlKey || event.metaKey || event.altKey) return;
    const key = event.key.toLowerCase();
    if (event.key === "?") show_page(app, "help");
    else if (key === "o") d.scan_file.click();
    else if (key === "v") {
      show_page(app, "workbench");
      d.view.focus();
    } else if (key === "0" && app.image && !d.view.contains(event.target)) fit(app);  // the view handles its own
    else if (key === "g") d.show_graticule.click();
    else if (key === "r") d.show_round_trip.click();
    else if (key === "m") d.show_markers.click();
    else return;
    event.preventDefault();
  });
}

function attach_drop(app) {
  const d = app.dom;
  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    d.view.classList.add("drop-target");
  });
  document.addEventListener("dragleave", () => d.view.classList.remove("drop-target"));
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    d.view.classList.remove("drop-target");
    const file = event.dataTransfer?.files?.[0];
    if (!file) return;
    if (/\.json$/i.test(file.name) || file.type === "application/json") read_session(app, file);
    else open_scan(app, file);
  });
}

async function read_session(app, file) {
  const d = app.dom;
  let scan;
  try {
    scan = open_session(app, await file.text());
  } catch (error) {
    // The work on screen stays as it was; only this line says why.
    d.session_status.textContent = `${file.name} was not opened: ${error.message}.`;
    return;
  }
  d.session_status.textContent = "";
  d.method.value = app.method;
  d.file_name.value = app.file_name;
  d.step.value = app.overlay.step;
  d.show_round_trip.checked = app.overlay.round_trip;
  d.overlay_layer.replaceChildren();
  app.overlay.svg = null;
  if (scan && (!app.image || app.image.width !== scan.width || app.image.height !== scan.height)) {
    app.expected_scan = scan;
    d.scan_info.textContent = `Session opened: now open its scan, ${scan.name} (${scan.width} × ${scan.height} pixels).`;
  } else {
    d.scan_info.textContent = `Session ${file.name} opened.`;
  }
  changed(app, "method", "points", "result", "overlay");
  points.check_all(app);
}

// --- start ---

// The views that redraw on each kind of change; returns the view's redrawer.
function connect_views(app) {
  const redraw_view = view_redrawer(app);
  const watch_residuals = residual_watch(app, () => {
    points.draw_panel(app);
    redraw_view();
  });
  on_change(app, "view", redraw_view);
  on_change(app, "image", redraw_view);
  on_change(app, "points", (a) => {
    points.draw_panel(a);
    redraw_view();
    watch_residuals();
    if (a.stale) show_result(a);
  });
  on_change(app, "values", (a) => {
    points.draw_panel(a);
    watch_residuals();
  });
  on_change(app, "verdict", () => watch_residuals());
  on_change(app, "result-state", (a) => {
    if (a.stale && a.result) show_result(a);
  });
  on_change(app, "method", (a) => {
    a.selected = null;
    points.draw_panel(a);
    redraw_view();
  });
  on_change(app, "result", show_result);
  on_change(app, "overlay", show_overlay_state);
  on_change(app, "overlay", redraw_view);
  return redraw_view;
}

// What the pointer and the keys do on the scan, and the read-out under the cursor.
function connect_scan_view(app, redraw_view) {
  const d = app.dom;
  d.select_and_show = (i) => {
    points.select(app, i);
    points.show_point_row(app, i);
    const p = point_pixel(app.method, current_work(app), i);
    if (p && app.image) centre_on(app, p.x, p.y);
  };
  const read_cursor = cursor_reader(app, (pixel, answer) => {
    d.cursor_geo.textContent = pixel && answer ? shown(answer.text) : "";
  });
  attach_view(app, {
    place: (pixel) => points.place(app, snapped(app, pixel)),
    select: (i) => points.select(app, i),
    move: (i, pixel) => points.move(app, i, snapped(app, pixel)),
    moved: () => points.moved(app),
    nudge: (i, dx, dy) => points.nudge(app, i, dx, dy),
    remove: (i) => points.remove(app, i),
    cycle: (step) => points.cycle(app, step),
    cursor: (pixel) => {
      d.cursor_pixel.textContent = pixel ? `X ${pixel.x}  Y ${pixel.y}` : "";
      read_cursor(pixel);
    },
    redraw: redraw_view,
  });
}

// The side panel's buttons, fields and choices.
function connect_controls(app, redraw_view) {
  const d = app.dom;
  for (const [page, tab] of Object.entries(d.tabs)) tab.addEventListener("click", () => show_page(app, page));
  d.open_scan.addEventListener("click", () => d.scan_file.click());
  d.open_scan_hint.addEventListener("click", () => d.scan_file.click());
  d.scan_file.addEventListener("change", () => {
    if (d.scan_file.files[0]) open_scan(app, d.scan_file.files[0]);
    d.scan_file.value = "";
  });
  d.open_session.addEventListener("click", () => d.session_file.click());
  d.session_file.addEventListener("change", () => {
    if (d.session_file.files[0]) read_session(app, d.session_file.files[0]);
    d.session_file.value = "";
  });
  d.method.addEventListener("change", () => {
    app.method = d.method.value;
    app.residuals = null;
    changed(app, "method");
    points.check_all(app);
  });
  d.file_name.addEventListener("change", () => {
    app.file_name = block_file_name(d.file_name.value);
  });
  d.calibrate.addEventListener("click", () => calibrate(app));
  // A copy of "Calibrate" at the panel's foot while the section's own
  // button is scrolled out of view, once every point is placed.
  const action_bar = document.getElementById("action-bar");
  const action_status = document.getElementById("action-status");
  document.getElementById("calibrate-here").addEventListener("click", () => calibrate(app));
  let calibrate_in_view = true;
  const show_action_bar = () => {
    const placed = app.image && points.next_point_of(app) === null;
    action_bar.hidden = calibrate_in_view || !placed;
    action_status.textContent = d.calibrate_status.textContent;
  };
  new IntersectionObserver(([entry]) => {
    calibrate_in_view = entry.isIntersecting;
    show_action_bar();
  }, { root: d.side }).observe(d.calibrate);
  on_change(app, "points", show_action_bar);
  on_change(app, "result", show_action_bar);
  for (const [box, setting] of [[d.show_graticule, "graticule"], [d.show_labels, "labels"], [d.show_round_trip, "round_trip"]]) {
    box.addEventListener("change", () => {
      app.overlay[setting] = box.checked;
      layers_shown(app);
    });
  }
  d.show_markers.addEventListener("change", redraw_view);
  d.redraw.addEventListener("click", () => {
    app.overlay.step = d.step.value;
    make_overlay(app);
  });
  d.step.addEventListener("input", () => {
    app.overlay.step = d.step.value;
  });
  d.step.addEventListener("keydown", (event) => {
    if (event.key === "Enter") d.redraw.click();
  });
  d.mark_form.addEventListener("submit", (event) => {
    event.preventDefault();
    mark_position(app);
  });
  d.save_block.addEventListener("click", () => {
    if (app.result?.ok) download(app.result.name, app.result.block, "text/plain");
  });
  d.save_answers.addEventListener("click", () => save_answers(app));
  d.save_session.addEventListener("click", () => {
    download(`${stem(app.file_name)}.velorin-session.json`, session_text(app), "application/json");
  });
}

async function start() {
  const app = new_state();
  const d = app.dom = find_elements(document);
  const redraw_view = connect_views(app);
  connect_scan_view(app, redraw_view);
  connect_controls(app, redraw_view);
  attach_keys(app);
  attach_drop(app);
  attach_ed50(app);
  attach_gridfind(app);
  show_result(app);
  points.draw_panel(app);

  try {
    app.engine = await open_engine(document);
  } catch (error) {
    d.engine_status.textContent = `The engine did not start: ${error.message || error}`;
    d.engine_status.classList.add("failure");
    return;
  }
  d.engine_status.textContent = `Engine ready: ${app.engine.programs.join(", ")}`;
  document.body.dataset.engine = "ready";
  changed(app, "engine");
  show_exports(app);
  points.check_all(app);
  redraw_view();
}

start();

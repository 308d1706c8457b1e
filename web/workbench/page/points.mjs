// The calibration points and the values typed for them: the fields of the
// chosen method, the table of points, the changes a click, a drag, an arrow
// key or a delete makes, and the checks of every typed value by the
// programs' own entry routines (engine.mjs, through the library face).

import {
  descriptions, dialogue_entries, grid_fields, delete_point, markers,
  next_point, per_point_positions, place_point, point_count, point_label, point_pixel,
  set_coordinate, set_value, traits, value_kind, value_of,
} from "./methods.mjs";
import { angle_verdict, pixel_verdict } from "./engine.mjs";
import { blunder_words, fill_residual_table, vector_scale } from "./lsq.mjs";
import { changed, current_verdicts, current_work } from "./state.mjs";
import { row_window } from "./row_window.mjs";
import { el, shown } from "./text.mjs";

const check_delay = 150;  // milliseconds after the last key before a value is checked

// Whether the program accepted this entry's current text.
function accepted_now(verdicts, entry) {
  if (entry.kind === "pixel") return true;  // placed pixels are whole numbers
  const verdict = verdicts[entry.key];
  return verdict !== undefined && verdict.text === entry.text && verdict.accepted === true;
}

// Every entry is there and accepted: the calibration can run.
export function entries_ready(app) {
  const entries = dialogue_entries(app.method, current_work(app));
  const verdicts = current_verdicts(app);
  const missing = entries.filter((e) => e.text === null);
  const refused = entries.filter((e) => e.text !== null && !accepted_now(verdicts, e));
  return { entries, missing, refused, ready: entries.length > 0 && missing.length === 0 && refused.length === 0 };
}

// A value's verdict changed: its field shows it, and whoever waits for
// verdicts (the residuals, the result's staleness) hears of it; the rest of
// the panel is left as it is.
function verdict_changed(app, method, key, announce = true) {
  if (method === app.method) show_value(app, key);
  if (announce) changed(app, "verdict");
}

// Asks the method's program about the text of field `key`; the verdict is
// kept with the text it is about, so a late answer for an older text is
// dropped.
// With announce false the field shows its verdict but the listeners of
// "verdict" are not told: check_all tells them once a batch, since what
// they redraw spans every point.
function check_value(app, method, key, announce = true) {
  const work = app.work[method];
  const verdicts = app.verdicts[method];
  const text = value_of(method, work, key);
  if (!app.engine) return false;  // checked once the engine is open (check_all)
  if (text === "") {
    delete verdicts[key];
    verdict_changed(app, method, key, announce);
    return true;
  }
  if (verdicts[key]?.text === text && verdicts[key].accepted !== null) return false;
  // The entry routine judges a line alone, whatever the other entries hold.
  verdicts[key] = angle_verdict(app.engine.library, value_kind(key), text);
  verdict_changed(app, method, key, announce);
  return true;
}

// Checks every typed value that has no verdict yet (after a session opens,
// or a method is chosen).
export async function check_all(app) {
  // The page draws what changed first (a session just opened, a method
  // chosen); the checks follow in tasks of their own.
  await new Promise((resolve) => setTimeout(resolve, 0));
  const method = app.method;
  const work = current_work(app);
  let since = performance.now();
  let unannounced = false;
  for (const entry of dialogue_entries(method, work)) {
    if (entry.kind !== "pixel" && entry.text !== null)
      unannounced = check_value(app, method, entry.key, false) || unannounced;
    // Every 30 ms the listeners hear of the batch and the page may draw.
    if (performance.now() - since > 30) {
      if (unannounced) changed(app, "verdict");
      unannounced = false;
      await new Promise((resolve) => setTimeout(resolve, 0));
      since = performance.now();
    }
  }
  if (unannounced) changed(app, "verdict");
}

// Checks a typed value once the typing pauses (app.pending_checks: entry
// key -> timer).
function schedule_check(app, method, key) {
  const pending = app.pending_checks;
  clearTimeout(pending.get(key));
  pending.set(key, setTimeout(() => {
    pending.delete(key);
    check_value(app, method, key);
  }, check_delay));
}

function work_changed(app, ...also) {
  if (app.result) app.stale = true;
  changed(app, ...also);
}

// --- what the view's clicks and keys do ---

// The point that the next click places, or null when all are placed
// (lsqcal, which grows, counts as placed from its third point on).
export function next_point_of(app) {
  const method = app.method, work = current_work(app);
  if (traits[method].growing) return work.points.length >= 3 ? null : work.points.length;
  return next_point(method, work);
}

export function place(app, pixel) {
  const method = app.method, work = current_work(app);
  const i = next_point(method, work);
  if (i === null) {
    app.dom.hint.textContent = "All points are placed: drag a marker, or select one and use the arrow keys.";
    return;
  }
  place_point(method, work, i, pixel.x, pixel.y);
  app.selected = i;
  work_changed(app, "points");
}

export function move(app, index, pixel) {
  place_point(app.method, current_work(app), index, pixel.x, pixel.y);
  app.selected = index;
  changed(app, "points");
}

// After a drag, the moved marker counts as a change of the work.
export function moved(app) {
  work_changed(app, "points");
}

export function nudge(app, index, dx, dy) {
  const p = point_pixel(app.method, current_work(app), index);
  if (!p) return;
  const x = Math.max(0, Math.min(app.image.width - 1, p.x + dx));
  const y = Math.max(0, Math.min(app.image.height - 1, p.y + dy));
  place_point(app.method, current_work(app), index, x, y);
  work_changed(app, "points");
}

export function remove(app, index) {
  delete_point(app.method, current_work(app), index);
  if (traits[app.method].growing) app.verdicts[app.method] = renumbered_verdicts(app.verdicts[app.method], index);
  app.selected = null;
  work_changed(app, "points", "values");
}

// lsqcal's points move up when one is deleted, and their verdicts with them.
function renumbered_verdicts(verdicts, removed) {
  const out = {};
  for (const [key, verdict] of Object.entries(verdicts)) {
    const [kind, i, field] = key.split(":");
    const n = Number(i);
    if (n === removed) continue;
    out[`${kind}:${n > removed ? n - 1 : n}:${field}`] = verdict;
  }
  return out;
}

export function select(app, index) {
  app.selected = index;
  changed(app, "points");
}

export function cycle(app, step) {
  const placed = markers(app.method, current_work(app)).map((m) => m.index);
  if (placed.length === 0) return;
  const at = placed.indexOf(app.selected);
  const next = at < 0 ? (step > 0 ? 0 : placed.length - 1) : (at + step + placed.length) % placed.length;
  select(app, placed[next]);
}

// --- the panel ---
// The panel is built once per method and number of points, and then kept
// up to date in place, so that a field keeps its focus, caret and the
// user's typing while the programs' answers come in. app.panel holds:
//   structure  the method and number of points it was built for
//   values     entry key -> { input, line, compact } of each typed value
//   pixels     point number -> { x, y }: { input, note } of its pixel cells
//   rows       point number -> { row, geo, residual, remove }
//   window     the table body's window of rows in sight (row_window.mjs):
//              values, pixels and rows hold only the points in it

// Fills a value's line with what the program said of it: refused with the
// reason, or what it reads (in a table cell only the degrees, minutes and
// seconds it shows).
function fill_verdict(line, verdict, compact) {
  line.removeAttribute("role");
  line.removeAttribute("title");
  if (!verdict) {
    line.className = "reading";
    line.replaceChildren();
  } else if (verdict.accepted === null) {
    line.className = "reading checking";
    line.replaceChildren("checking…");
  } else if (verdict.accepted === false) {
    line.className = "reading refused";
    line.setAttribute("role", "alert");
    line.replaceChildren(`Refused: ${verdict.message}`);
  } else {
    const full = verdict.shown ? `reads as ${shown(verdict.shown)}` : "accepted";
    const brief = compact && verdict.shown ? `= ${shown(verdict.shown).replace(/^.*\((.*)\)$/, "$1")}` : full;
    line.className = "reading accepted";
    line.title = full;
    line.replaceChildren(brief, verdict.note ? el("span", { class: "note" }, ` (${verdict.note})`) : "");
  }
}

function value_input(app, key, label, compact) {
  const method = app.method;
  const input = el("input", {
    type: "text", "data-key": key, spellcheck: "false", autocomplete: "off", "aria-label": label,
    placeholder: compact ? "47 30 0" : "degrees minutes seconds",
    oninput: (event) => {
      set_value(method, app.work[method], key, event.target.value);
      if (app.result) app.stale = true;
      schedule_check(app, method, key);
      changed(app, "result-state");
    },
  });
  const line = el("span", { class: "reading" });
  app.panel.values.set(key, { input, line, compact });
  return { input, line };
}

// A typed pixel of point i: the entry routine says whether it takes the line
// and which whole number it reads.
function typed_pixel(app, i, axis, text) {
  if (!app.engine) return;
  const method = app.method, work = current_work(app);
  const note = app.panel.pixels.get(i)?.[axis].note;
  const say = (words, refused) => {
    if (!note) return;
    note.textContent = words;
    note.className = refused ? "reading refused" : "reading";
  };
  const reading = pixel_verdict(app.engine.library, text);
  if (!reading.accepted) return say(`Refused: ${reading.message}`, true);
  set_coordinate(method, work, i, axis, reading.value);
  const cell = app.panel.pixels.get(i)?.[axis];
  if (cell) cell.input.value = String(reading.value);  // the number the program reads
  const other = axis === "x" ? "Y" : "X";
  say(!traits[method].shared_pixels && point_pixel(method, work, i) === null ? `${other} still missing` : "", false);
  work_changed(app, "points");
}

function pixel_cell(app, i, axis) {
  const note = el("span", { class: "reading" });
  const input = el("input", {
    type: "text", inputmode: "numeric", size: 6, "data-key": `pixel:${i}:${axis}`,
    "aria-label": `Point ${i} ${axis.toUpperCase()}`, autocomplete: "off",
    onchange: (event) => typed_pixel(app, i, axis, event.target.value),
    onkeydown: (event) => {
      if (event.key === "Enter") typed_pixel(app, i, axis, event.target.value);
    },
  });
  return { cell: el("td", { class: "pixel-cell" }, input, note), input, note };
}

function build_row(app, i) {
  const method = app.method;
  const row = el("tr", { "data-index": i });
  const pick = el("button", {
    type: "button", class: "point-number", title: "Select this point and show it",
    "aria-label": `Select point ${i} (${point_label(method, i)})`,
    onclick: () => app.dom.select_and_show(i),
  }, String(i));
  row.append(el("td", { class: "point-pick" }, pick));
  // lsqcal's points have no names beyond their numbers.
  if (!traits[method].growing) row.append(el("td", { class: "point-name" }, point_label(method, i)));
  const parts = { row, geo: null, residual: null };
  if (traits[method].grid_position) {
    parts.geo = el("td", { class: "point-geo" });
    row.append(parts.geo);
  }
  const x = pixel_cell(app, i, "x"), y = pixel_cell(app, i, "y");
  app.panel.pixels.set(i, { x, y });
  row.append(x.cell, y.cell);
  if (per_point_positions(method)) {
    for (const [field, name] of [["lat", "Latitude"], ["lon", "Longitude"]]) {
      const { input, line } = value_input(app, `point:${i}:${field}`, `Point ${i} ${name}`, true);
      row.append(el("td", { class: "geo-cell" }, input, line));
    }
  }
  if (traits[method].residuals) {
    parts.residual = el("td", { class: "residual" });
    row.append(parts.residual);
  }
  parts.remove = el("button", {
    type: "button", class: "delete", "aria-label": `Delete point ${i}`, title: "Delete this point's pixel",
    onclick: () => remove(app, i),
  }, "✕");
  row.append(el("td", { class: "point-delete" }, parts.remove));
  return parts;
}

function build_panel(app, structure) {
  const method = app.method;
  const work = current_work(app);
  const focus_key = document.activeElement?.dataset?.key;
  app.panel?.window.close();
  const panel = app.panel = { structure, values: new Map(), pixels: new Map(), rows: new Map(), body: el("tbody") };
  app.dom.method_summary.textContent = descriptions[method].summary;
  app.dom.values_summary.textContent = descriptions[method].values;
  const figure = app.dom.grid_figure_image?.closest("details");
  if (figure) figure.hidden = !traits[method].grid_figure;

  const fields = grid_fields(method);
  const field_box = app.dom.grid_fields;
  field_box.replaceChildren();
  for (const field of fields) {
    const { input, line } = value_input(app, field.key, field.label, false);
    input.id = `field-${field.key.replace(":", "-")}`;
    field_box.append(el("div", { class: "field" }, el("label", { for: input.id }, field.label), input, line));
  }
  field_box.hidden = fields.length === 0;

  // Each column's cells share a class and a width (workbench.css), so that
  // the rows built for the window line up with the head.
  const head = [["#", "point-pick"]];
  if (!traits[method].growing) head.push([traits[method].table_word, "point-name"]);
  if (traits[method].grid_position) head.push(["latitude / longitude", "point-geo"]);
  head.push(["X", "pixel-cell"], ["Y", "pixel-cell"]);
  if (per_point_positions(method)) head.push(["latitude", "geo-cell"], ["longitude", "geo-cell"]);
  if (traits[method].residuals) head.push(["residual", "residual"]);
  head.push(["", "point-delete"]);
  app.dom.point_table.replaceChildren(el("thead", {}, el("tr", {}, ...head.map(([h, c]) => el("th", { scope: "col", class: c }, h)))), panel.body);
  // Only the rows in sight are built; a row's fields and cells live while
  // it is in the window.
  panel.window = row_window(app.dom.side, panel.body, {
    make_row: (i) => {
      const parts = build_row(app, i);
      panel.rows.set(i, parts);
      for (const field of ["lat", "lon"]) show_value(app, `point:${i}:${field}`);
      show_row(app, i);
      return parts.row;
    },
    forget_row: (i) => {
      panel.rows.delete(i);
      panel.pixels.delete(i);
      panel.values.delete(`point:${i}:lat`);
      panel.values.delete(`point:${i}:lon`);
    },
  });
  panel.window.set_count(point_count(method, work));
  // A field that had the focus keeps it (lsqcal's rows are built again
  // when a point is added or deleted).
  if (focus_key) app.dom.side.querySelector(`[data-key="${CSS.escape(focus_key)}"]`)?.focus({ preventScroll: true });
}

// How many of lsqcal's typed positions the program took and refused, said
// under the table (which shows only the rows in sight) and kept on it as
// data-positions, data-accepted and data-refused. The calibrators' few
// points are all in sight.
function show_counts(app) {
  const method = app.method;
  const table = app.dom.point_table;
  let summary = document.getElementById("point-summary");
  if (!traits[method].growing) {
    if (summary) summary.hidden = true;
    return;
  }
  if (!summary) {
    summary = el("p", { id: "point-summary", class: "hint", role: "status" });
    (table.closest(".table-box") ?? table).after(summary);
  }
  const work = current_work(app);
  const verdicts = current_verdicts(app);
  let positions = 0, accepted = 0, refused = 0;
  for (let i = 0; i < work.points.length; ++i) {
    for (const field of ["lat", "lon"]) {
      const text = work.points[i][field];
      if (!text) continue;
      ++positions;
      const verdict = verdicts[`point:${i}:${field}`];
      if (verdict?.text !== text) continue;
      if (verdict.accepted === true) ++accepted;
      if (verdict.accepted === false) ++refused;
    }
  }
  Object.assign(table.dataset, { positions, accepted, refused });
  const n = work.points.length;
  summary.hidden = n === 0;
  summary.textContent = `${n} ${n === 1 ? "point" : "points"}: ${accepted} of ${positions} positions read` +
    (refused ? `, ${refused} refused` : "") + (accepted + refused < positions ? ", the others being checked" : "") + ".";
  summary.classList.toggle("failure", refused > 0);
}

// The counts are said once a frame at most: they span every point.
function counts_soon(app) {
  if (app.counts_queued) return;
  app.counts_queued = true;
  requestAnimationFrame(() => {
    app.counts_queued = false;
    show_counts(app);
  });
}

// Brings point i's row into sight in the table.
export function show_point_row(app, i) {
  app.panel?.window.show(i);
}

// Shows one typed value and what the program said of it.
function show_value(app, key) {
  const field = app.panel?.values.get(key);
  if (!field) return;
  const { input, line, compact } = field;
  const method = app.method;
  const text = value_of(method, current_work(app), key);
  if (input.value !== text && document.activeElement !== input) input.value = text;
  const verdict = current_verdicts(app)[key];
  const current = verdict && verdict.text === text ? verdict : undefined;
  fill_verdict(line, current, compact);
  if (current?.accepted === false) input.setAttribute("aria-invalid", "true");
  else input.removeAttribute("aria-invalid");
}

// Shows one point's row: selection, pixel, grid position, residual.
function show_row(app, i) {
  const parts = app.panel.rows.get(i);
  const method = app.method;
  const work = current_work(app);
  const pixel = point_pixel(method, work, i);
  parts.row.classList.toggle("selected", i === app.selected);
  for (const axis of ["x", "y"]) {
    const { input, note } = app.panel.pixels.get(i)[axis];
    const value = pixel ? String(pixel[axis]) : traits[method].shared_pixels ? "" : String(work.points[i]?.[axis] ?? "");
    if (input.value !== value && document.activeElement !== input) {
      input.value = value;
      note.textContent = "";
      note.className = "reading";
    }
  }
  if (parts.geo) {
    const { lat, lon } = traits[method].grid_position(work, i);
    parts.geo.textContent = `${lat || "?"} / ${lon || "?"}`;
  }
  if (parts.residual) {
    // The table shows the residual; the whole line of the report is its title.
    const r = app.residuals?.points?.[i];
    const text = r ? r.cell : "";
    if (parts.residual.textContent !== text) parts.residual.textContent = text;
    parts.residual.title = r ? r.text : "";
    parts.residual.classList.toggle("blunder", Boolean(r?.blunder));
  }
  parts.remove.disabled = pixel === null && !traits[method].growing;
}

// Shows the method's fields and table as the work and the programs'
// answers stand now.
export function draw_panel(app) {
  const method = app.method;
  const work = current_work(app);
  const structure = `${method}:${point_count(method, work)}`;
  if (app.panel?.structure !== structure) build_panel(app, structure);
  for (const key of app.panel.values.keys()) show_value(app, key);
  for (const i of app.panel.rows.keys()) show_row(app, i);
  counts_soon(app);

  const residual_box = document.getElementById("residual-box");
  if (residual_box) {
    residual_box.hidden = !(traits[method].residuals && app.residuals?.points?.length);
    if (!residual_box.hidden) {
      fill_residual_table(app, document.getElementById("residual-table"), (i, used) => {
        work.points[i].enabled = used;
        if (used) delete work.points[i].enabled;
        work_changed(app, "points");
      }, (i) => app.dom.select_and_show?.(i));
    }
  }

  const next = next_point(method, work);
  const blunders = traits[method].residuals ? app.residuals?.blunders ?? [] : [];
  app.dom.hint.classList.toggle("failure", blunders.length > 0);
  app.dom.hint.textContent = blunders.length ? blunder_words(blunders)
    : !app.image ? "Open a scan first."
      : next === null ? "All points are placed: drag a marker, or select one and use the arrow keys to move it."
        : traits[method].growing ? `Click the next point on the scan (it becomes point ${next}).`
          : `Click point ${next} (${point_label(method, next)}) on the scan.`;
}


// The markers that the view draws for the chosen method.
export function view_marks(app) {
  const method = app.method, work = current_work(app);
  const points = markers(method, work).map((m) => {
    const r = traits[method].residuals ? app.residuals?.points?.[m.index] : null;
    return { ...m, note: r?.short, blunder: r?.blunder };
  });
  const lines = traits[method].grid_lines?.(work) ?? [];
  const mark = app.mark ? { x: app.mark.x, y: app.mark.y, label: app.mark.label } : null;
  // lsqcal's residual vectors, from each point's pixel towards the block's
  // pixel for its position, drawn `scale` times their length.
  const rows = traits[method].residuals ? app.residuals?.points ?? [] : [];
  const scale = vector_scale(rows, Number(app.dom.view?.dataset.zoom) || 1);
  const vectors = scale === null ? [] : points.flatMap((m) => {
    const r = rows[m.index];
    return r?.dx === undefined || r?.dy === undefined ? [] : [{ x: m.x, y: m.y, dx: r.dx, dy: r.dy, blunder: r.blunder }];
  });
  return { points, lines, mark, vectors, vector_scale: scale };
}

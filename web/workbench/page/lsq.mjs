// lsqcal in the workbench: any number of points, fitted by least squares;
// the residual of every point shows beside its marker and in the table, and
// a suspected blunder is highlighted. lsqcal reads a point list (one point a
// line, "LAT LON X Y", decimal degrees) from the file named on its command
// line, writes the block with -o and its report with --report json.
//
// The positions are typed in the suite's angle notation like everywhere in
// the workbench; the point list gets the decimal degrees that the suite's
// angle entry reads from them (as the programs show them, six decimals).
//
// The report is lsqcal's --report json: "points", in the order of the list,
// each with "point" (its number from 1), "distance_px" (geo-to-pixel
// residual), "geo_m" (pixel-to-geo residual in metres), "loo_px" (how far
// the fit without the point puts it) and "status" ("used", "excluded");
// "blunders", the points it names as blunders, each an object with "point",
// "line", "distance_px" (how far the other points put it from its pixel),
// "expected_x", "expected_y" and "hint" (what was probably mistyped). With a
// blunder named, lsqcal may write no block and end with status 1; the
// report is written all the same.

import { row_window } from "./row_window.mjs";
import { byte_text, el } from "./text.mjs";

export const minimum_points = 3;

// The point list for lsqcal from the current points: resolves to
// { text, count } or { missing: "why" }.
export function point_list(app) {
  const work = app.work.lsqcal;
  const verdicts = app.verdicts.lsqcal;
  const lines = [];
  for (let i = 0; i < work.points.length; ++i) {
    const p = work.points[i];
    const lat = verdicts[`point:${i}:lat`], lon = verdicts[`point:${i}:lon`];
    const ready = (v, text) => v?.accepted === true && v.text === text && v.decimal !== undefined;
    if (p.x === null || p.y === null) return { missing: `point ${i} is not placed` };
    if (!ready(lat, p.lat) || !ready(lon, p.lon)) return { missing: `point ${i} has no accepted position` };
    lines.push(`${lat.decimal} ${lon.decimal} ${p.x} ${p.y}`);
  }
  if (lines.length < minimum_points) return { missing: `lsqcal needs at least ${minimum_points} points` };
  return { text: lines.join("\n") + "\n", count: lines.length };
}

const number = (v) => (typeof v === "number" && Number.isFinite(v) ? v : undefined);

// The blunders a report names: [{ point (lsqcal's number, from 1), index
// (the page's, from 0), distance, hint }], in the report's order; entries not
// in lsqcal's form are left out.
export function named_blunders(report) {
  const list = Array.isArray(report?.blunders) ? report.blunders : [];
  return list.filter((b) => Number.isInteger(b?.point) && b.point >= 1).map((b) => ({
    point: b.point,
    index: b.point - 1,
    distance: number(b.distance_px),
    hint: typeof b.hint === "string" ? b.hint : "",
  }));
}

// The option that fits without the named blunders, exactly as lsqcal takes it.
export const exclude_option = (blunders) => `--exclude ${blunders.map((b) => b.point).join(",")}`;

// The named blunders in words: each point in the page's numbering and
// lsqcal's, how far off it lies and lsqcal's hint, then the way out.
export function blunder_words(blunders) {
  const each = blunders.map((b) => {
    const off = b.distance !== undefined ? `: ${b.distance.toFixed(2)} px from where the other points put it` : "";
    return `point ${b.index} (lsqcal's point ${b.point})${off}${b.hint ? ` (${b.hint})` : ""}`;
  });
  const which = blunders.length === 1 ? "it" : "them";
  return `lsqcal names ${blunders.length === 1 ? "a blunder" : `${blunders.length} blunders`}: ${each.join("; ")}. ` +
    `Mend the value, or fit without ${which}: delete ${which} here, or run lsqcal with ${exclude_option(blunders)}.`;
}

// The report's points as rows for the table and the markers; a named
// blunder's row says so, with how far off lsqcal puts it.
export function residual_rows(report) {
  const list = Array.isArray(report?.points) ? report.points : [];
  const blunders = new Map(named_blunders(report).map((b) => [b.point, b]));
  return list.map((p, i) => {
    const distance = number(p.distance_px);
    const metres = number(p.geo_m);
    const loo = number(p.loo_px);
    const blunder = blunders.get(Number.isInteger(p.point) ? p.point : i + 1);
    const parts = [];
    if (distance !== undefined) parts.push(`${distance.toFixed(2)} px`);
    if (metres !== undefined) parts.push(`${metres.toFixed(1)} m`);
    if (loo !== undefined) parts.push(`leave-one-out ${loo.toFixed(2)} px`);
    if (blunder) parts.push(`blunder (${exclude_option([blunder])})`);
    return {
      point: Number.isInteger(p.point) ? p.point : i + 1,
      dx: number(p.dx), dy: number(p.dy), distance,
      status: typeof p.status === "string" ? p.status : "",
      text: parts.length ? parts.join(", ") : "",
      cell: distance !== undefined ? `${distance.toFixed(2)} px${blunder ? " blunder" : ""}` : "",
      short: distance !== undefined ? `${distance.toFixed(1)} px` : "",
      blunder: Boolean(blunder),
    };
  });
}

// The residual table in the manner of QGIS's Georeferencer: point, dX, dY,
// residual (pixels) and whether the point is used, sortable by residual
// (app.residual_sort: "point", "descending" or "ascending"). on_enable(i,
// used) and on_select(i) are called with the page's point numbers. Only
// the rows in sight of the table's box are built (row_window.mjs).
export function fill_residual_table(app, table, on_enable, on_select) {
  let view = residual_views.get(table);
  if (!view) {
    view = residual_view(app, table);
    residual_views.set(table, view);
  }
  const rows = app.residuals?.points ?? [];
  const order = rows.map((r, i) => i);
  const sort = app.residual_sort ?? "point";
  const size = (i) => rows[i].distance ?? -1;
  if (sort === "descending") order.sort((a, b) => size(b) - size(a));
  if (sort === "ascending") order.sort((a, b) => size(a) - size(b));
  Object.assign(view, { rows, order, on_enable, on_select });
  view.sorter.textContent = `residual${{ point: "", descending: " ▼", ascending: " ▲" }[sort]}`;
  view.window.set_count(order.length);
  view.window.rebuild();
}

const residual_views = new WeakMap();  // residual table -> its view

// The residual table's head and windowed body; the rows are made from the
// view's current rows and order.
function residual_view(app, table) {
  const view = { rows: [], order: [], on_enable: () => {}, on_select: () => {} };
  view.sorter = el("button", {
    type: "button", class: "sort", title: "Sort by residual",
    onclick: () => {
      app.residual_sort = { point: "descending", descending: "ascending", ascending: "point" }[app.residual_sort ?? "point"];
      fill_residual_table(app, table, view.on_enable, view.on_select);
    },
  });
  const classes = ["point", "number", "number", "number", "enabled"];
  const head = el("tr", {}, ...["point", "dX", "dY", view.sorter, "enabled"].map((c, k) => el("th", { scope: "col", class: classes[k] }, c)));
  const body = el("tbody");
  table.replaceChildren(el("thead", {}, head), body);
  const fixed = (v) => (v === undefined ? "" : v.toFixed(2));
  view.window = row_window(table.closest(".table-box") ?? table, body, {
    make_row: (k) => {
      const i = view.order[k];
      const r = view.rows[i];
      const work = app.work.lsqcal;
      const box = el("input", {
        type: "checkbox", "aria-label": `Use point ${i} in the fit`,
        onchange: () => view.on_enable(i, box.checked),
      });
      box.checked = work.points[i]?.enabled !== false;
      const values = [fixed(r.dx), fixed(r.dy), r.distance === undefined ? "" : `${fixed(r.distance)}${r.blunder ? " !" : ""}`];
      const tr = el("tr", {},
        el("td", { class: "point" }, el("button", { type: "button", title: r.text, onclick: () => view.on_select(i) }, String(i))),
        ...values.map((text) => el("td", { class: "number" }, text)),
        el("td", { class: "enabled" }, box));
      if (r.blunder) tr.classList.add("blunder");
      if (i === app.selected) tr.classList.add("selected");
      return tr;
    },
  });
  return view;
}

// The scale of the residual vectors on the scan: screen pixels per pixel of
// residual, a round number (1, 2, 5 times a power of ten) that draws the
// largest residual at about 60 screen pixels; null without residuals.
export function vector_scale(rows, zoom) {
  const largest = Math.max(0, ...rows.map((r) => Math.hypot(r.dx ?? 0, r.dy ?? 0)));
  if (!(largest > 0) || !(zoom > 0)) return null;
  const wanted = 60 / (largest * zoom);
  const power = 10 ** Math.floor(Math.log10(wanted));
  const factor = [1, 2, 5, 10].filter((f) => f * power <= wanted).pop();
  return factor * power;
}

// Runs lsqcal on the current points. Resolves to a result for app.result
// (see calibrate.mjs) with `report` and `rows`, or { missing }.
export async function run_lsqcal(app, file_name) {
  const list = point_list(app);
  if (list.missing) return { missing: list.missing };
  const args = [...exclusion(app), "-o", file_name, "points.txt"];
  const files = { "points.txt": list.text };
  // The console transcript is what lsqcal shows a person for the same
  // command: its text report, not the JSON the page reads.
  const [run, console_run] = await Promise.all([
    run_beside(app, "lsqcal", { args: ["--report", "json", ...args], files }),
    run_beside(app, "lsqcal", { args, files }),
  ]);
  const made = {
    method: "lsqcal", program: "lsqcal", answers: list.text, status: run.status,
    transcript: `$ lsqcal ${args.join(" ")}\n${console_run.out}${console_run.err}`,
    width: app.image?.width, height: app.image?.height,
  };
  let report = null;
  try {
    report = JSON.parse(run.out);
  } catch {
    report = null;
  }
  const rows = residual_rows(report);
  const blunders = named_blunders(report);
  const block = run.files[file_name];
  if (run.status === 0 && block) {
    const warning = blunders.length ? `The block has a blunder in it. ${blunder_words(blunders)}` : "";
    return { ...made, ok: true, name: file_name, block, block_text: byte_text(block), report, rows, blunders, warning };
  }
  const failure = blunders.length ? `lsqcal wrote no block. ${blunder_words(blunders)}`
    : run.err.trim() || `lsqcal ended with status ${run.status}`;
  return { ...made, ok: false, report, rows, blunders, failure };
}

// lsqcal's fits for the residuals, and its runs at "Calibrate", go to a
// worker (fit_worker.mjs) with library and suite instances of its own,
// started at the first use; where no worker starts, or it fails, the page's
// own instances serve.
function fitter_of(app) {
  if (app.fitter !== undefined) return app.fitter;
  const waiting = new Map();  // id -> { resolve, reject }
  let worker;
  try {
    worker = new Worker(new URL("./fit_worker.mjs", import.meta.url), { type: "module" });
  } catch {
    return (app.fitter = null);
  }
  const carried = app.engine.carried;
  worker.postMessage({
    open: carried?.library ?? null,
    suite: carried ? { suite: carried.suite, programs: { lsqcal: carried.programs.lsqcal } } : null,
  });
  worker.onmessage = ({ data }) => {
    const waiter = waiting.get(data.id);
    waiting.delete(data.id);
    if (data.error !== undefined) waiter?.reject(new Error(data.error));
    else waiter?.resolve(data.result);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    for (const waiter of waiting.values()) waiter.reject(new Error(event.message || "the fitting worker stopped"));
    waiting.clear();
    worker.terminate();
    app.fitter = null;
  };
  let next = 0;
  const ask = (message) => new Promise((resolve, reject) => {
    const id = ++next;
    waiting.set(id, { resolve, reject });
    worker.postMessage({ id, ...message });
  });
  return (app.fitter = {
    lsqcal: (points, args) => ask({ points, args }),
    run: (program, options) => ask({ run: { program, options } }),
  });
}

// The worker's answer to ask(fitter), or, where there is no worker or it
// fails, on_page()'s; the road taken is kept on the page's body as
// data-ROAD ("worker" or "page").
async function in_worker(app, road, ask, on_page) {
  const fitter = fitter_of(app);
  let answer = null;
  try {
    answer = fitter ? await ask(fitter) : null;
  } catch {
    answer = null;
  }
  if (globalThis.document) document.body.dataset[road] = answer ? "worker" : "page";
  return answer ?? on_page();
}

// A program run as the engine's bridge gives it, made in the worker.
function run_beside(app, program, options) {
  return in_worker(app, "runner", async (fitter) => {
    const result = await fitter.run(program, options);
    return { ...result, out: byte_text(result.stdout), err: byte_text(result.stderr) };
  }, () => app.engine.run(program, options));
}

// The --exclude of the points the user set aside (the residual table's
// "enabled"): lsqcal leaves them out of the fit and still reports their
// residuals.
function exclusion(app) {
  const disabled = app.work.lsqcal.points.flatMap((p, i) => (p.enabled === false ? [i + 1] : []));
  return disabled.length ? ["--exclude", disabled.join(",")] : [];
}

// lsqcal's residuals of the current points, for app.residuals: { points
// (the rows), ok, failure, blunders }, or null when the points are not
// ready for a fit.
async function fit_residuals(app) {
  const list = point_list(app);
  if (list.missing) return null;
  const args = exclusion(app);
  const fit = await in_worker(app, "fitter", (fitter) => fitter.lsqcal(list.text, args),
    () => app.engine.library.lsqcal(list.text, args));
  let report = null;
  try {
    report = fit.report ? JSON.parse(fit.report) : null;
  } catch {
    report = null;
  }
  const blunders = named_blunders(report);
  const ok = fit.status === 0 && fit.block !== "";
  const failure = ok ? undefined : blunders.length ? `lsqcal wrote no block. ${blunder_words(blunders)}`
    : fit.error.trim() || `lsqcal ended with status ${fit.status}`;
  return { points: residual_rows(report), ok, failure, blunders };
}

// Keeps app.residuals up to date while points are placed and typed: a fit
// after each pause, once the engine is open and enough points are ready.
export function residual_watch(app, show) {
  let timer = null;
  let generation = 0;
  return () => {
    clearTimeout(timer);
    if (app.method !== "lsqcal" || !app.engine) return;
    timer = setTimeout(async () => {
      const mine = ++generation;
      const residuals = await fit_residuals(app);
      if (mine !== generation) return;
      app.residuals = residuals;
      show();
    }, 300);
  };
}

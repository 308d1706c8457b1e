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

import { byte_text } from "./text.mjs";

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
// used) and on_select(i) are called with the page's point numbers.
export function fill_residual_table(app, table, on_enable, on_select) {
  const rows = app.residuals?.points ?? [];
  const work = app.work.lsqcal;
  const order = rows.map((r, i) => i);
  const sort = app.residual_sort ?? "point";
  const size = (i) => rows[i].distance ?? -1;
  if (sort === "descending") order.sort((a, b) => size(b) - size(a));
  if (sort === "ascending") order.sort((a, b) => size(a) - size(b));
  const arrow = { point: "", descending: " ▼", ascending: " ▲" }[sort];
  const fixed = (v) => (v === undefined ? "" : v.toFixed(2));
  const head = document.createElement("thead");
  const sorter = document.createElement("button");
  sorter.type = "button";
  sorter.className = "sort";
  sorter.textContent = `residual${arrow}`;
  sorter.title = "Sort by residual";
  sorter.addEventListener("click", () => {
    app.residual_sort = { point: "descending", descending: "ascending", ascending: "point" }[sort];
    fill_residual_table(app, table, on_enable, on_select);
  });
  const cells = ["point", "dX", "dY", sorter, "enabled"].map((c) => {
    const th = document.createElement("th");
    th.scope = "col";
    th.append(c);
    return th;
  });
  head.append(document.createElement("tr"));
  head.firstChild.append(...cells);
  const body = document.createElement("tbody");
  for (const i of order) {
    const r = rows[i];
    const tr = document.createElement("tr");
    if (r.blunder) tr.className = "blunder";
    if (i === app.selected) tr.classList.add("selected");
    const number = document.createElement("td");
    const pick = document.createElement("button");
    pick.type = "button";
    pick.textContent = String(i);
    pick.title = r.text;
    pick.addEventListener("click", () => on_select(i));
    number.append(pick);
    const box = document.createElement("input");
    box.type = "checkbox";
    box.checked = work.points[i]?.enabled !== false;
    box.setAttribute("aria-label", `Use point ${i} in the fit`);
    box.addEventListener("change", () => on_enable(i, box.checked));
    const used = document.createElement("td");
    used.append(box);
    const values = [fixed(r.dx), fixed(r.dy), r.distance === undefined ? "" : `${fixed(r.distance)}${r.blunder ? " !" : ""}`]
      .map((text) => Object.assign(document.createElement("td"), { textContent: text, className: "number" }));
    tr.append(number, ...values, used);
    body.append(tr);
  }
  table.replaceChildren(head, body);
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
export async function run_lsqcal(app, file_name, { transcript = true } = {}) {
  const list = point_list(app);
  if (list.missing) return { missing: list.missing };
  // Points the user set aside (the residual table's "enabled") are left
  // out of the fit by lsqcal itself, which still reports their residuals.
  const disabled = app.work.lsqcal.points.flatMap((p, i) => (p.enabled === false ? [i + 1] : []));
  const args = [...(disabled.length ? ["--exclude", disabled.join(",")] : []), "-o", file_name, "points.txt"];
  const files = { "points.txt": list.text };
  const run = await app.engine.run("lsqcal", { args: ["--report", "json", ...args], files });
  // The console transcript is what lsqcal shows a person for the same
  // command: its text report, not the JSON the page reads (not needed for
  // the residuals alone).
  const console_run = transcript ? await app.engine.run("lsqcal", { args, files }) : null;
  const made = {
    method: "lsqcal", program: "lsqcal", answers: list.text, status: run.status,
    transcript: console_run ? `$ lsqcal ${args.join(" ")}\n${console_run.out}${console_run.err}` : "",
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

// Keeps app.residuals up to date while points are placed and typed: a run
// after each pause, once the engine is open and enough points are ready.
export function residual_watch(app, show) {
  let timer = null;
  let generation = 0;
  return () => {
    clearTimeout(timer);
    if (app.method !== "lsqcal" || !app.engine) return;
    timer = setTimeout(async () => {
      const mine = ++generation;
      const result = await run_lsqcal(app, "residuals.txt", { transcript: false });
      if (mine !== generation) return;
      app.residuals = result.missing ? null
        : { points: result.rows, ok: result.ok, failure: result.failure, blunders: result.blunders };
      show();
    }, 300);
  };
}

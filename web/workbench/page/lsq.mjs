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
      text: parts.length ? parts.join(", ") : JSON.stringify(p),
      cell: distance !== undefined ? `${distance.toFixed(2)} px${blunder ? " blunder" : ""}` : "",
      short: distance !== undefined ? `${distance.toFixed(1)} px` : "",
      blunder: Boolean(blunder),
    };
  });
}

// Runs lsqcal on the current points. Resolves to a result for app.result
// (see calibrate.mjs) with `report` and `rows`, or { missing }.
export async function run_lsqcal(app, file_name) {
  const list = point_list(app);
  if (list.missing) return { missing: list.missing };
  const run = await app.engine.run("lsqcal", {
    args: ["--report", "json", "-o", file_name, "points.txt"],
    files: { "points.txt": list.text },
  });
  const made = {
    method: "lsqcal", program: "lsqcal", answers: list.text, status: run.status,
    transcript: run.out + run.err, width: app.image?.width, height: app.image?.height,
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
      const result = await run_lsqcal(app, "residuals.txt");
      if (mine !== generation) return;
      app.residuals = result.missing ? null
        : { points: result.rows, ok: result.ok, failure: result.failure, blunders: result.blunders };
      show();
    }, 300);
  };
}

// The page's roads to lsqcal, blockexport and blockview through the real
// engine (the web build's suite.mjs, run from Node): what the page sends and
// what it makes of the programs' answers; and the session file's checks.
// The browser tests below run the same roads in the page and compare the
// files with the native programs'.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { after, before, test } from "node:test";
import { angle_verdict, bridge, pixel_verdict } from "../page/engine.mjs";
import { exclude_option, named_blunders, run_lsqcal } from "../page/lsq.mjs";
import { blockexport_kinds, run_blockexport } from "../page/export.mjs";
import { overlay_name, run_blockview } from "../page/overlay.mjs";
import { new_state } from "../page/state.mjs";
import { open_session, session_text } from "../page/session.mjs";
import { downloaded, launch, native_bin, open_workbench, run_native, scan_png, scratch_folder, screen_point, source_root, web_bin } from "./support.mjs";

const suite = await import(pathToFileURL(path.join(web_bin, "suite.mjs")).href);
const library = await (await import(pathToFileURL(path.join(web_bin, "library.mjs")).href)).open_library();

// The real engine through the page's bridge, every call kept.
function recording_engine() {
  const real = bridge(suite);
  const calls = [];
  return { ...real, calls, run: (program, options) => { calls.push({ program, ...options }); return real.run(program, options); } };
}

// A block the real rectcal writes for its README session.
const rectcal_block = async () =>
  (await suite.run("rectcal", { stdin: fs.readFileSync(path.join(source_root, "docs/sessions/rectcal.txt")) })).files["map.txt"];

// lsqcal's own test sheet: 25 graticule crossings of a conic sheet.
const sheet_points = fs.readFileSync(path.join(source_root, "lsqcal/tests/data/lcc-sheet-points.txt"), "utf8")
  .split("\n").filter((line) => /^\d/.test(line)).map((line) => line.split(/\s+/).map(Number));

// A page state in lsqcal mode with these points, each position typed as
// decimal degrees and accepted as the suite's angle entry reads it.
function lsqcal_state(points) {
  const app = new_state();
  app.method = "lsqcal";
  points.forEach(([lat, lon, x, y], i) => {
    app.work.lsqcal.points.push({ x, y, lat: String(lat), lon: String(lon) });
    app.verdicts.lsqcal[`point:${i}:lat`] = { text: String(lat), accepted: true, decimal: lat.toFixed(6) };
    app.verdicts.lsqcal[`point:${i}:lon`] = { text: String(lon), accepted: true, decimal: lon.toFixed(6) };
  });
  return app;
}

test("lsqcal: the point list in decimal degrees, the block and residuals of a clean list", async () => {
  const app = lsqcal_state(sheet_points);
  app.engine = recording_engine();
  const result = await run_lsqcal(app, "map.txt");
  // One run for the report the page reads, one for the console transcript.
  assert.equal(app.engine.calls.length, 2);
  const call = app.engine.calls[0];
  assert.deepEqual(call.args, ["--report", "json", "-o", "map.txt", "points.txt"]);
  assert.deepEqual(app.engine.calls[1].args, ["-o", "map.txt", "points.txt"]);
  // The transcript is lsqcal's text for a person, not its JSON.
  assert.match(result.transcript, /^\$ lsqcal -o map\.txt points\.txt\nlsqcal: 25 points from points\.txt/);
  assert.ok(!result.transcript.includes('"points"'));
  assert.equal(call.files["points.txt"].split("\n")[0], "47.000000 8.000000 100 7977");
  assert.equal(result.ok, true, result.failure);
  assert.equal(result.rows.length, 25);
  assert.ok(result.rows.every((r) => !r.blunder && / px, .* m, leave-one-out .* px$/.test(r.text)));
  assert.deepEqual(result.blunders, []);
  assert.equal(result.warning, "");

  // A position whose text changed after its check, or a point not placed,
  // is not sent.
  app.work.lsqcal.points[2].lat = "49 30";
  assert.deepEqual(await run_lsqcal(app, "map.txt"), { missing: "point 2 has no accepted position" });
  app.work.lsqcal.points[2] = { x: null, y: null, lat: "47", lon: "10" };
  assert.deepEqual(await run_lsqcal(app, "map.txt"), { missing: "point 2 is not placed" });
});

test("lsqcal: a mistyped X is named, marked and explained with the exact --exclude", async () => {
  // The centre crossing (48.5 N, 10 E; lsqcal's point 13, the page's 12)
  // with its X typed 30 pixels off.
  const points = sheet_points.map((p) => [...p]);
  assert.deepEqual(points[12], [48.5, 10, 3693, 4085]);
  points[12][2] = 3723;
  const app = lsqcal_state(points);
  app.engine = bridge(suite);
  const result = await run_lsqcal(app, "map.txt");

  assert.deepEqual(result.blunders.map((b) => [b.point, b.index]), [[13, 12]]);
  assert.ok(result.blunders[0].distance > 20, `${result.blunders[0].distance} px`);
  assert.match(result.blunders[0].hint, /X/);
  assert.equal(exclude_option(result.blunders), "--exclude 13");
  assert.deepEqual(result.rows.map((r, i) => [i, r.blunder]).filter(([, b]) => b), [[12, true]]);
  assert.match(result.rows[12].text, /^\d+\.\d\d px, .*blunder \(--exclude 13\)$/);
  // Either lsqcal writes the block with the blunder in it (status 0) and the
  // page warns, or it writes none (status 1) and the page says so; the
  // blunder and the way out are shown in both.
  const words = result.ok ? result.warning : result.failure;
  assert.equal(result.ok, result.status === 0);
  assert.match(words, result.ok ? /^The block has a blunder in it\. / : /^lsqcal wrote no block\. /);
  assert.match(words, /point 12 \(lsqcal's point 13\): \d+\.\d\d px from where the other points put it/);
  assert.match(words, /run lsqcal with --exclude 13\.$/);

  // What the page reads from the report is what lsqcal wrote: a blunder
  // entry in another form names nothing.
  assert.deepEqual(named_blunders({ blunders: [3, "4", { point: 0 }, null] }), []);
});

test("a typed value: the page's verdict is what rectfree's own point entry does with the line", async () => {
  // rectfree's first point asks its latitude, its longitude, then X and Y;
  // a refused line rings the bell and asks again.
  const prompts = ["Latitude  : ", "Longitude : ", " ->X: ", " ->Y: "];
  const lines = ["47", "47 30 0", "47,5", "-90", "90", "90.0000001", "91", "180", "-180.5", "47 60", "47 30 60",
    "47 30 59.999", "1e1", "0x10", "nan", "inf", "", " 47", "\t47", "E", "e5", "abc", "47 30 0 0", "x".repeat(80),
    "-1", "2147483647", "2147483648", "-2147483649", "12abc"];
  for (const [index, kind] of [[0, "latitude"], [1, "longitude"], [2, "pixel"]]) {
    for (const line of lines) {
      const stdin = "0\n".repeat(index) + line + "\n";
      const out = Buffer.from((await suite.run("rectfree", { stdin })).stdout).toString("latin1");
      const refused = out.includes("\x07" + prompts[index]);
      const verdict = kind === "pixel" ? pixel_verdict(library, line) : angle_verdict(library, kind, line);
      assert.equal(verdict.accepted, !refused, `${kind} ${JSON.stringify(line)}`);
      if (!verdict.accepted) assert.ok(verdict.message, `a refusal says why: ${kind} ${JSON.stringify(line)}`);
    }
  }
});

test("blockexport: the block and the scan's size (the scan itself for a VRT), and the files it wrote", async () => {
  const block = await rectcal_block();
  const result = { ok: true, name: "map.txt", block, block_text: Buffer.from(block).toString("latin1") };
  const scan_bytes = new Uint8Array(fs.readFileSync(path.join(source_root, "docs/blockview-example.png")));
  const image = { name: "sheet.png", width: 1100, height: 1100, file: { arrayBuffer: async () => scan_bytes.buffer } };
  const kinds = blockexport_kinds(result, image);
  assert.deepEqual(kinds.map((k) => [k.option, k.name]), [
    ["--world", "sheet.pgw"], ["--vrt", "sheet.vrt"], ["--points", "sheet.png.points"], ["--gcps", "map-gcps.txt"]]);

  // A nine-value block (conecal's README session) is offered no world file.
  const conecal = Object.values((await suite.run("conecal", {
    stdin: fs.readFileSync(path.join(source_root, "docs/sessions/conecal.txt")) })).files)[0];
  assert.deepEqual(blockexport_kinds({ name: "map.txt", block_text: Buffer.from(conecal).toString("latin1") }, image)
    .map((k) => k.option), ["--vrt", "--points", "--gcps"]);

  const world = recording_engine();
  const made = await run_blockexport(world, result, image, kinds[0]);
  assert.deepEqual(world.calls[0].args, ["--world", "--size", "1100x1100", "-o", "sheet.pgw", "--", "map.txt"]);
  assert.deepEqual(Object.keys(made.files).sort(), ["sheet.pgw", "sheet.prj"]);

  const vrt = recording_engine();
  await run_blockexport(vrt, result, image, kinds[1]);
  assert.deepEqual(vrt.calls[0].args.slice(0, 3), ["--vrt", "--image", "sheet.png"]);
  assert.deepEqual(Object.keys(vrt.calls[0].files), ["map.txt", "sheet.png"]);

  // Block names a user may type: an option's look, or the name of a file
  // the export writes.
  // The Georeferencer's points are the calibration's own: blockexport's
  // header, then each point at its pixel's centre in GDAL's terms (half a
  // pixel in from the corner, lines negated).
  const own = await run_blockexport(recording_engine(), { ...result, points: [
    { lat: 48.5, lon: 9.25, x: 100, y: 1000 }, { lat: 49, lon: 10, x: 1000, y: 100 }] }, image, kinds[2]);
  const lines = new TextDecoder().decode(own.files["sheet.png.points"]).split("\n");
  assert.match(lines[0], /^#CRS: GEOGCS\["WGS 84"/);
  assert.deepEqual(lines.slice(1), ["mapX,mapY,sourceX,sourceY,enable,dX,dY,residual",
    "9.25,48.5,100.5,-1000.5,1,0,0,0", "10,49,1000.5,-100.5,1,0,0,0", ""]);

  for (const name of ["-map.txt", "--help", "sheet.png.points", "sheet.prj", "sheet.png"]) {
    for (const kind of [kinds[0], kinds[2]]) {
      const engine = recording_engine();
      const named = await run_blockexport(engine, { ...result, name }, image, kind);
      assert.equal(named.message, undefined, `${name} ${kind.option}: ${named.message}`);
      assert.ok(kind.name in named.files, `${name} ${kind.option}`);
    }
  }
});

test("blockview: block names that look like options, or like the drawing's own name, draw the graticule", async () => {
  const block = await rectcal_block();
  for (const name of ["map.txt", "-map.txt", "--help", "--", "overlay.svg", "overlay-1.svg"]) {
    const made = await run_blockview(bridge(suite), block, name, 1100, 1100, "");
    assert.equal(made.message, undefined, name);
    assert.match(made.svg, /<g id="graticule"/, name);
  }
  assert.notEqual(overlay_name("overlay.svg"), "overlay.svg");
});

test("a session file: written and read back to the same work; a file that is not one changes nothing", () => {
  const app = new_state();
  app.method = "quadcal";
  app.work.quadcal.xs = [100, 300, 500];
  app.work.quadcal.ys = [1000, null, 200];
  app.work.quadcal.nodes[4] = { lat: "48 0 0", lon: "11" };
  app.work.conecal.points[3] = { x: 12, y: 34 };
  // lsqcal's points may lie at fractions of a pixel (crossings found on the scan).
  app.work.lsqcal.points = [{ x: 133.366, y: 138.112, lat: "50.5", lon: "12" }];
  app.file_name = "kiel.txt";
  app.image = { name: "kiel.png", width: 2000, height: 1500 };
  const text = session_text(app);

  const again = new_state();
  assert.deepEqual(open_session(again, text), { name: "kiel.png", width: 2000, height: 1500 });
  assert.deepEqual(again.work, app.work);
  assert.equal(again.method, "quadcal");
  assert.equal(again.file_name, "kiel.txt");

  const data = JSON.parse(text);
  const broken = [
    ["{", /not a session file \(/],
    [JSON.stringify({ ...data, format: "other" }), /not a session file of the workbench/],
    [JSON.stringify({ ...data, method: "polycal" }), /unknown method "polycal"/],
    [JSON.stringify({ ...data, work: { ...data.work, conecal: { ...data.work.conecal, points: [] } } }), /conecal: not 9 points/],
    [JSON.stringify({ ...data, work: { ...data.work, quadcal: { ...data.work.quadcal, xs: [1, -1, 2] } } }), /quadcal: xs is not 3 pixels/],
    [JSON.stringify({ ...data, work: { ...data.work, rectfree: { points: [{ x: 1.5, y: 2, lat: "", lon: "" }, ...data.work.rectfree.points.slice(1)] } } }), /rectfree: point 0 is not a pixel/],
  ];
  // The scan member, checked as the others: nothing else is read from it.
  for (const scan of [{ width: { toString: 1 } }, "x", [], { name: "a.png", width: 0, height: 1 },
    { name: "a.png", width: 1.5, height: 2 }, { name: 7, width: 1, height: 1 }]) {
    broken.push([JSON.stringify({ ...data, scan }), /scan is not a name with a width and a height in pixels/]);
  }
  broken.push([JSON.stringify({ ...data, method: { toString: 1 } }), /unknown method \{"toString":1\}/]);
  broken.push([JSON.stringify({ ...data, overlay: { step: 5 } }), /overlay is not/]);
  for (const [bad, message] of broken) {
    const state = new_state();
    const before_work = JSON.stringify(state.work);
    assert.throws(() => open_session(state, bad), message);
    assert.equal(JSON.stringify(state.work), before_work);
    assert.equal(state.method, "conecal");
  }
});

// --- in the page, compared with the native programs ---

const has_native = (program) => fs.existsSync(path.join(native_bin, program));
let browser, folder;
before(async () => {
  folder = scratch_folder("hooks");
  fs.writeFileSync(path.join(folder, "sheet.png"), scan_png());
});
after(async () => {
  await browser?.close();
  fs.rmSync(folder, { recursive: true, force: true });
});

async function workbench_with_scan(method) {
  browser ??= await launch();
  const { page, errors } = await open_workbench(browser.context);
  await page.setInputFiles("#scan-file", path.join(folder, "sheet.png"));
  await page.waitForFunction(() => /1000 × 800 pixels/.test(document.getElementById("scan-info").textContent));
  await page.selectOption("#method", method);
  await page.focus("#view");
  await page.keyboard.press("1");
  return { page, errors };
}

test("lsqcal in the workbench: residuals as points are added, the block as the native program writes it",
  { skip: !has_native("lsqcal") ? `no native lsqcal in ${native_bin}` : false }, async () => {
    const { page, errors } = await workbench_with_scan("lsqcal");
    // Five grid crossings of the synthetic scan, one typed 30 pixels off.
    const points = [[150, 700, "47", "10"], [850, 700, "47", "12"], [190, 140, "49", "10"], [810, 140, "49", "12"], [530, 440, "48", "11"]];
    for (const [i, [x, y, lat, lon]] of points.entries()) {
      const at = await screen_point(page, x, y);
      await page.mouse.click(at.x, at.y);
      await page.getByLabel(`Point ${i} Latitude`, { exact: true }).fill(lat);
      await page.getByLabel(`Point ${i} Longitude`, { exact: true }).fill(lon);
    }
    await page.waitForFunction(() => [...document.querySelectorAll("#point-table td.residual")].every((td) => td.textContent !== ""));

    // The residual table: point, dX, dY, residual, enabled; sorted by
    // residual at a click, the point typed 30 pixels off first. Set aside,
    // that point lies about 30 pixels from the fit of the others.
    const table = () => page.$$eval("#residual-table tr", (rows) => rows.map((row) =>
      [...row.children].map((cell) => cell.querySelector("input") ? cell.querySelector("input").checked : cell.textContent)));
    assert.deepEqual((await table())[0], ["point", "dX", "dY", "residual", "enabled"]);
    assert.equal((await table()).length, 6);
    await page.click("#residual-table button.sort");
    const sorted = (await table()).slice(1);
    assert.equal(sorted[0][0], "4");
    assert.ok(sorted.every((row, i) => i === 0 || parseFloat(row[3]) <= parseFloat(sorted[i - 1][3])));
    assert.ok(Math.abs(Math.hypot(Number(sorted[0][1]), Number(sorted[0][2])) - parseFloat(sorted[0][3])) < 0.02);
    // Drawn on the scan, one vector a point, with its scale.
    assert.equal(await page.locator("#marker-layer line.residual-vector").count(), 5 + 1);
    assert.match(await page.textContent("#marker-layer .vector-scale"), /^residuals: [\d.]+ px$/);
    const residual_of_4 = (wanted) => page.waitForFunction(wanted, { timeout: 10000 });
    const fitted = parseFloat(sorted[0][3]);
    await page.getByLabel("Use point 4 in the fit").uncheck();
    await residual_of_4(() => {
      const row = [...document.querySelectorAll("#residual-table tbody tr")].find((r) => r.cells[0].textContent === "4");
      return row && Math.abs(parseFloat(row.cells[3].textContent) - 30) < 2;
    });
    await page.getByLabel("Use point 4 in the fit").check();
    await page.waitForFunction((fitted) => {
      const row = [...document.querySelectorAll("#residual-table tbody tr")].find((r) => r.cells[0].textContent === "4");
      return row && parseFloat(row.cells[3].textContent) === fitted;
    }, fitted, { timeout: 10000 });
    await page.click("#calibrate");
    await page.waitForFunction(() => /wrote map\.txt/.test(document.getElementById("calibrate-status").textContent));
    // The program ran in the page's worker, as it does for many points.
    assert.equal(await page.evaluate(() => document.body.dataset.runner), "worker");
    const block = await downloaded(page, "#save-block");
    const list = await downloaded(page, "#save-answers");
    const list_file = path.join(folder, "points.txt");
    fs.writeFileSync(list_file, list.bytes);
    const native = run_native("lsqcal", "", ["-o", "map.txt", list_file]);
    assert.deepEqual(block.bytes, native.files["map.txt"]);
    assert.deepEqual(errors, []);
    await page.close();
  });

test("blockexport in the workbench: its files for the block, as the native program writes them",
  { skip: !has_native("blockexport") ? `no native blockexport in ${native_bin}` : false }, async () => {
    const { page, errors } = await workbench_with_scan("rectfree");
    const points = [[150, 700, "47", "10"], [850, 700, "47", "12"], [500, 160, "49", "11"]];
    for (const [i, [x, y, lat, lon]] of points.entries()) {
      const at = await screen_point(page, x, y);
      await page.mouse.click(at.x, at.y);
      await page.getByLabel(`Point ${i} Latitude`, { exact: true }).fill(lat);
      await page.getByLabel(`Point ${i} Longitude`, { exact: true }).fill(lon);
    }
    await page.waitForFunction(() => document.querySelectorAll(".reading.accepted").length === 6);
    await page.click("#calibrate");
    await page.waitForFunction(() => /wrote map\.txt/.test(document.getElementById("calibrate-status").textContent));
    const block = await downloaded(page, "#save-block");
    const block_file = path.join(folder, "map.txt");
    fs.writeFileSync(block_file, block.bytes);
    const [download] = await Promise.all([page.waitForEvent("download"), page.getByRole("button", { name: "GCP list for gdal_translate" }).click()]);
    const native = run_native("blockexport", "", ["--gcps", "--size", "1000x800", "-o", "map-gcps.txt", block_file]);
    assert.deepEqual(new Uint8Array(fs.readFileSync(await download.path())), native.files["map-gcps.txt"]);
    assert.deepEqual(errors, []);
    await page.close();
  });

test("lsqcal in the workbench: a named blunder shows as a red marker, in its row and in the hint, with the exact --exclude", async () => {
  browser ??= await launch();
  // lsqcal's test sheet with the centre crossing's X mistyped (lsqcal's
  // point 13, the page's 12), from a session file, then the scan.
  const points = sheet_points.map(([lat, lon, x, y], i) => ({ x: i === 12 ? x + 30 : x, y, lat: String(lat), lon: String(lon) }));
  const file = path.join(folder, "blunder.velorin-session.json");
  fs.writeFileSync(file, JSON.stringify({ format: "velorin-workbench-session", version: 1, method: "lsqcal",
    file_name: "map.txt", scan: null, overlay: { step: "", round_trip: false }, work: { lsqcal: { points } } }));
  const { page, errors } = await open_workbench(browser.context);
  await page.setInputFiles("#scan-file", path.join(folder, "sheet.png"));
  await page.waitForFunction(() => /1000 × 800 pixels/.test(document.getElementById("scan-info").textContent));
  await page.setInputFiles("#session-file", file);
  await page.waitForFunction(() => document.querySelector("#point-table td.residual.blunder") !== null, null, { timeout: 60000 });
  const rows = await page.$$eval("#point-table tbody tr", (trs) => trs.map((tr) => tr.querySelector("td.residual").className));
  assert.deepEqual(rows.map((c, i) => [i, c]).filter(([, c]) => /blunder/.test(c)), [[12, "residual blunder"]]);
  assert.match(await page.textContent("#point-table tbody tr:nth-child(13) td.residual"), /^\d+\.\d\d px blunder$/);
  assert.match(await page.getAttribute("#point-table tbody tr:nth-child(13) td.residual", "title"), /^\d+\.\d\d px, .*blunder \(--exclude 13\)$/);
  assert.match(await page.textContent("#point-hint"), /point 12 \(lsqcal's point 13\): \d+\.\d\d px from .*run lsqcal with --exclude 13\.$/);
  // The view shows the point when its row's number is clicked.
  await page.click("#point-table tbody tr:nth-child(13) button.point-number");
  await page.waitForFunction(() => document.querySelector('#marker-layer .marker.blunder[data-index="12"]') !== null);
  await page.click("#calibrate");
  await page.waitForFunction(() => /blunder/.test(document.getElementById("calibrate-status").textContent));
  assert.match(await page.textContent("#calibrate-status"),
    /^(lsqcal wrote map\.txt \(\d+ bytes\)\. The block has a blunder in it\.|lsqcal wrote no block\.) lsqcal names a blunder: point 12 /);
  assert.deepEqual(errors, []);
  await page.close();
});

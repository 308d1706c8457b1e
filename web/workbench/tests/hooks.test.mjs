// The hooks for the programs that are not in this build's engine yet
// (lsqcal and blockexport), and the session file's checks.
//
// What the hooks send is checked against a stand-in engine that records the
// call: the point list and arguments lsqcal is given, the arguments and
// files blockexport is given, and what the page makes of their answers.
// When the engine has the real program, the browser test below runs the
// whole road through it and compares with the native program.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { after, before, test } from "node:test";
import { run_lsqcal, residual_rows } from "../page/lsq.mjs";
import { blockexport_kinds, run_blockexport } from "../page/export.mjs";
import { new_state } from "../page/state.mjs";
import { open_session, session_text } from "../page/session.mjs";
import { downloaded, launch, native_bin, open_workbench, run_native, scan_png, scratch_folder, screen_point, web_bin } from "./support.mjs";

// A stand-in for the engine bridge: answers every run with `answer` and
// keeps the calls.
function stand_in(answer) {
  const calls = [];
  return {
    calls,
    has: () => true,
    async run(program, options) {
      calls.push({ program, ...options });
      return { status: 0, out: "", err: "", files: {}, ...answer };
    },
  };
}

const accepted = (text, decimal) => ({ text, accepted: true, decimal });

test("lsqcal hook: the point list in decimal degrees as the suite reads the typed angles, the report's residuals", async () => {
  const app = new_state();
  app.method = "lsqcal";
  app.work.lsqcal.points = [
    { x: 150, y: 700, lat: "47", lon: "10" },
    { x: 850, y: 700, lat: "47", lon: "12" },
    { x: 500, y: 160, lat: "49 0 0", lon: "11,5" },
  ];
  Object.assign(app.verdicts.lsqcal, {
    "point:0:lat": accepted("47", "47.000000"), "point:0:lon": accepted("10", "10.000000"),
    "point:1:lat": accepted("47", "47.000000"), "point:1:lon": accepted("12", "12.000000"),
    "point:2:lat": accepted("49 0 0", "49.000000"), "point:2:lon": accepted("11,5", "11.500000"),
  });
  // lsqcal's --report json names its fields so (see lsqcal/report.cpp).
  const report = {
    points: [{ point: 1, distance_px: 0.1, geo_m: 2.5, loo_px: 0.3 }, { point: 2, distance_px: 0.2 },
      { point: 3, distance_px: 31.2 }],
    blunders: [3],
  };
  app.engine = stand_in({ out: JSON.stringify(report), files: { "map.txt": new TextEncoder().encode("block\r\n") } });
  const result = await run_lsqcal(app, "map.txt");
  assert.deepEqual(app.engine.calls, [{
    program: "lsqcal", args: ["--report", "json", "-o", "map.txt", "points.txt"],
    files: { "points.txt": "47.000000 10.000000 150 700\n47.000000 12.000000 850 700\n49.000000 11.500000 500 160\n" },
  }]);
  assert.equal(result.ok, true);
  assert.equal(result.answers, "47.000000 10.000000 150 700\n47.000000 12.000000 850 700\n49.000000 11.500000 500 160\n");
  assert.deepEqual(result.rows.map((r) => [r.text, r.short, r.blunder]), [
    ["0.10 px, 2.5 m, leave-one-out 0.30 px", "0.1 px", false],
    ["0.20 px", "0.2 px", false],
    ["31.20 px", "31.2 px", true],
  ]);

  // A position whose text changed after its check, or a point not placed,
  // is not sent.
  app.work.lsqcal.points[2].lat = "49 30";
  assert.deepEqual(await run_lsqcal(app, "map.txt"), { missing: "point 2 has no accepted position" });
  app.work.lsqcal.points[2] = { x: null, y: null, lat: "49 0 0", lon: "11,5" };
  assert.deepEqual(await run_lsqcal(app, "map.txt"), { missing: "point 2 is not placed" });

  // Blunders named in a list, and a failure with lsqcal's message.
  assert.deepEqual(residual_rows({ points: [{ point: 1, distance_px: 1 }, { point: 2, distance_px: 9 }],
    blunders: [2] }).map((r) => r.blunder), [false, true]);
  app.work.lsqcal.points[2] = { x: 500, y: 160, lat: "49 0 0", lon: "11,5" };
  app.engine = stand_in({ status: 1, err: "lsqcal: the points lie on one line\n" });
  const failed = await run_lsqcal(app, "map.txt");
  assert.equal(failed.ok, false);
  assert.equal(failed.failure, "lsqcal: the points lie on one line");
});

test("blockexport hook: the block and the scan's size (the scan itself for a VRT), and the files it wrote", async () => {
  const block = new TextEncoder().encode("block\r\n");
  const result = { ok: true, name: "map.txt", block };
  const scan_bytes = new Uint8Array([0x89, 0x50, 0x4e, 0x47]);
  const image = { name: "sheet.png", width: 1000, height: 800, file: { arrayBuffer: async () => scan_bytes.buffer } };
  const kinds = blockexport_kinds(result, image);
  assert.deepEqual(kinds.map((k) => [k.option, k.name]), [
    ["--world", "sheet.pgw"], ["--vrt", "sheet.vrt"], ["--points", "sheet.points"], ["--gcps", "map-gcps.txt"]]);

  const world = stand_in({ files: { "map.txt": block, "sheet.pgw": new Uint8Array([1]), "sheet.prj": new Uint8Array([2]) } });
  const made = await run_blockexport(world, result, image, kinds[0]);
  assert.deepEqual(world.calls[0].args, ["--world", "--size", "1000x800", "-o", "sheet.pgw", "map.txt"]);
  assert.deepEqual(Object.keys(made.files), ["sheet.pgw", "sheet.prj"]);

  const vrt = stand_in({ files: { "sheet.vrt": new Uint8Array([3]) } });
  await run_blockexport(vrt, result, image, kinds[1]);
  assert.deepEqual(vrt.calls[0].args, ["--vrt", "--image", "sheet.png", "-o", "sheet.vrt", "map.txt"]);
  assert.deepEqual(Object.keys(vrt.calls[0].files), ["map.txt", "sheet.png"]);

  const refused = stand_in({ status: 1, err: "blockexport: a nine-value block has no world file; use --vrt\n" });
  assert.deepEqual(await run_blockexport(refused, result, image, kinds[0]), { message: "blockexport: a nine-value block has no world file; use --vrt" });
});

test("a session file: written and read back to the same work; a file that is not one changes nothing", () => {
  const app = new_state();
  app.method = "quadcal";
  app.work.quadcal.xs = [100, 300, 500];
  app.work.quadcal.ys = [1000, null, 200];
  app.work.quadcal.nodes[4] = { lat: "48 0 0", lon: "11" };
  app.work.conecal.points[3] = { x: 12, y: 34 };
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
    [JSON.stringify({ ...data, method: "polycal" }), /unknown method polycal/],
    [JSON.stringify({ ...data, work: { ...data.work, conecal: { ...data.work.conecal, points: [] } } }), /conecal: not 9 points/],
    [JSON.stringify({ ...data, work: { ...data.work, quadcal: { ...data.work.quadcal, xs: [1, -1, 2] } } }), /quadcal: xs is not 3 pixels/],
    [JSON.stringify({ ...data, work: { ...data.work, rectfree: { points: [{ x: 1.5, y: 2, lat: "", lon: "" }, ...data.work.rectfree.points.slice(1)] } } }), /rectfree: point 0 is not a pixel/],
  ];
  for (const [bad, message] of broken) {
    const state = new_state();
    const before_work = JSON.stringify(state.work);
    assert.throws(() => open_session(state, bad), message);
    assert.equal(JSON.stringify(state.work), before_work);
    assert.equal(state.method, "conecal");
  }
});

// --- with the real programs, once the engine has them ---

const engine_programs = (await import(pathToFileURL(path.join(web_bin, "suite.mjs")).href)).programs;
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
  { skip: !engine_programs.includes("lsqcal") || !has_native("lsqcal") ? "lsqcal is not in this build" : false }, async () => {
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
    await page.click("#calibrate");
    await page.waitForFunction(() => /wrote map\.txt/.test(document.getElementById("calibrate-status").textContent));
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
  { skip: !engine_programs.includes("blockexport") || !has_native("blockexport") ? "blockexport is not in this build" : false }, async () => {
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

#!/usr/bin/env node
// The graticule finder in chromium against the native gridfind on one scan:
// the workbench opens the scan, reads its ink, takes three start crossings
// (typed into lsqcal's table) and the interval, and finds the graticule, as
// a user does; the native program runs from the same starts on the same
// file. Prints, for each run, the finder's time in the page, the renderer's
// processor time from the click to the table shown, the native program's
// processor and wall time (the image's decoding included, which the page
// leaves to the browser), the ratios of the page's times to the native
// processor time, the page's memory before and after
// the ink and the find, and how far the page's crossings lie from the
// native program's.
//
//   node web/workbench/gridfind-bench.mjs SCAN STARTS STEP [RUNS]
//
// SCAN a PNG or JPEG, STARTS at least three start crossings as lsqcal point
// lines (LAT LON X Y), STEP gridfind's --step; RUNS (3) pages, one after
// the other. Needs the web build (build/web/bin), the native gridfind
// (VELORIN_NATIVE_BIN) and npm ci in web/workbench;
// bench/gridfind-browser-bench builds them and runs this on the
// benchmark's largest sheet.
// Ends with status 1 when the page's crossings are not the native
// program's (to a thousandth of a pixel).
import fs from "node:fs";
import path from "node:path";
import {
  launch, native_bin, open_workbench, page_memory, renderer_cpu, scratch_folder, timed, watch_wasm_memories,
} from "./tests/support.mjs";

const [scan_file, starts_file, step, runs_text = "3"] = process.argv.slice(2);
if (!scan_file || !starts_file || !step || !(Number(runs_text) >= 1)) {
  console.error("usage: node web/workbench/gridfind-bench.mjs SCAN STARTS STEP [RUNS]");
  process.exit(2);
}
const scan = path.resolve(scan_file);
const starts_text = fs.readFileSync(starts_file, "utf8");
const starts = starts_text.split("\n").filter((line) => /^[-+0-9.]/.test(line)).map((line) => line.trim().split(/\s+/));

const mb = (bytes) => (bytes / 1e6).toFixed(0);
const points_of = (text) => new Map(text.split("\n").filter((line) => line !== "" && !line.startsWith("#"))
  .map((line) => line.split(" ").map(Number)).map(([lat, lon, x, y]) => [`${lat} ${lon}`, [x, y]]));

// The native program from the same starts.
function native_run() {
  const work = scratch_folder("gridfind-bench");
  try {
    fs.writeFileSync(path.join(work, "starts.txt"), starts_text);
    const run = timed(path.join(native_bin, "gridfind"), ["--step", step, "--points", "starts.txt", "-o", "found.txt", scan], work);
    if (run.status !== 0) throw new Error(`native gridfind: ${run.stderr}`);
    return { ...run, points: points_of(fs.readFileSync(path.join(work, "found.txt"), "utf8")) };
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

// One page: the scan opened, its ink read, the starts typed, the find.
async function page_run(browser) {
  const { page, errors } = await open_workbench(browser.context);
  try {
    const memory = [await page_memory(page)];
    const opening = Date.now();
    await page.setInputFiles("#scan-file", scan);
    await page.waitForFunction((name) => document.getElementById("scan-info").textContent.startsWith(`${name}: `),
      path.basename(scan), { timeout: 300000 });
    await page.waitForFunction(() => document.body.dataset.gridfindInk === "ready", null, { timeout: 300000 });
    const ink_s = (Date.now() - opening) / 1000;
    memory.push(await page_memory(page));

    await page.selectOption("#method", "lsqcal");
    const view = await page.$eval("#view", (element) => {
      const box = element.getBoundingClientRect();
      return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    });
    // A point placed for each start (Shift: where clicked), then its pixel
    // and position typed.
    await page.keyboard.down("Shift");
    for (let i = 0; i < starts.length; ++i) await page.mouse.click(view.x + 40 * i, view.y);
    await page.keyboard.up("Shift");
    for (const [i, [lat, lon, x, y]] of starts.entries()) {
      for (const [label, value] of [["X", x], ["Y", y]]) {
        const input = page.getByLabel(`Point ${i} ${label}`, { exact: true });
        await input.fill(value);
        await input.press("Enter");
      }
      await page.getByLabel(`Point ${i} Latitude`, { exact: true }).fill(lat);
      await page.getByLabel(`Point ${i} Longitude`, { exact: true }).fill(lon);
    }
    await page.fill("#gridfind-step", step);

    const cpu_before = renderer_cpu();
    await page.evaluate(() => { document.body.dataset.gridfind = ""; });
    await page.click("#gridfind-find");
    await page.waitForFunction(() => document.body.dataset.gridfind === "done", null, { timeout: 300000 });
    const cpu = renderer_cpu() - cpu_before;
    const status = await page.textContent("#gridfind-status");
    const find_ms = Number(await page.$eval("#gridfind-status", (element) => element.dataset.findMs));
    memory.push(await page_memory(page));
    const rows = await page.$$eval("#point-table tbody tr", (trs) =>
      trs.map((tr) => [...tr.querySelectorAll("input")].map((input) => input.value)));
    const points = new Map(rows.map(([x, y, lat, lon]) => [`${Number(lat)} ${Number(lon)}`, [Number(x), Number(y)]]));
    if (errors.length > 0) throw new Error(`the page: ${errors.join("; ")}`);
    return { status, find_ms, cpu, ink_s, memory, points };
  } finally {
    await page.close();
  }
}

const browser = await launch();
let same = true;
try {
  await watch_wasm_memories(browser.context);
  console.log(`# ${path.basename(scan)} (${(fs.statSync(scan).size / 1e6).toFixed(1)} MB), step ${step}`);
  console.log("run | page: find s | page: renderer CPU s, click to table | native: CPU s | native: wall s | " +
    "page find / native CPU | page CPU / native CPU | crossings page, native | largest difference px | scan opened and ink read s | " +
    "WebAssembly MB: before, with ink, after find | renderer RSS MB: before, with ink, after find");
  for (let run = 1; run <= Number(runs_text); ++run) {
    const page = await page_run(browser);
    const native = native_run();
    let largest = 0;
    for (const [key, [x, y]] of native.points) {
      const found = page.points.get(key);
      largest = found ? Math.max(largest, Math.abs(found[0] - x), Math.abs(found[1] - y)) : Infinity;
    }
    if (page.points.size !== native.points.size || !(largest <= 0.0005)) same = false;
    const m = page.memory;
    console.log([run, (page.find_ms / 1000).toFixed(2), page.cpu.toFixed(2), native.cpu.toFixed(2), native.wall.toFixed(2),
      (page.find_ms / 1000 / native.cpu).toFixed(2), (page.cpu / native.cpu).toFixed(2), `${page.points.size}, ${native.points.size}`, largest.toFixed(4),
      page.ink_s.toFixed(1), m.map((x) => mb(x.wasm)).join(", "), m.map((x) => mb(x.renderer)).join(", ")].join(" | "));
  }
} finally {
  await browser.close();
}
if (!same) {
  console.error("gridfind-bench: the page's crossings are not the native program's");
  process.exit(1);
}

// A scan of 12,000 x 12,000 pixels opens without freezing the page: the
// time it takes and the longest pause of the page's frames while it opens
// are printed as benchmark figures (not asserted: the machine's load sets
// them). Then zoom to 16 screen pixels per image pixel and more, and the
// pixel under the cursor is the right one. Then, on the same page, "Find
// the graticule" from three clicked crossings finds every crossing of the
// drawn lines inside the scan at its pixel, the same crossings as the
// native gridfind on the same file; the find's time in the page against
// the native program's, and the page's memory before and after the ink and
// the find, are printed as figures.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import {
  large_scan_png, launch, native_bin, open_workbench, page_memory, png_pixels, point_rows, renderer_cpu, scratch_folder, screen_point,
  timed,
  watch_wasm_memories,
} from "./support.mjs";

const side = Number(process.env.VELORIN_LARGE_SCAN ?? 12000);  // pixels
const spacing = 500;  // pixels between the drawn lines (large_scan_png)
const c = Math.floor(side / 1000) * 500;  // a crossing of drawn lines near the middle
let browser, folder, file;
let opened = null;  // the page with the scan open, its ink ready, for the find
const memory = {};  // the page's memory at each stage, by name

before(async () => {
  folder = scratch_folder("large");
  file = path.join(folder, `scan-${side}.png`);
  fs.writeFileSync(file, large_scan_png(side, side));
  browser = await launch();
  await watch_wasm_memories(browser.context);
});

after(async () => {
  await opened?.page.close();
  await browser?.close();
  fs.rmSync(folder, { recursive: true, force: true });
});

const mb = (bytes) => `${(bytes / 1e6).toFixed(0)} MB`;

async function note_memory(t, page, stage) {
  const m = (memory[stage] = await page_memory(page));
  t.diagnostic(`memory ${stage}: JS heap ${mb(m.js_heap)}, WebAssembly ${mb(m.wasm)}, renderer RSS ${mb(m.renderer)}, ` +
    `chromium's processes RSS summed ${mb(m.all)}`);
}

test(`a ${side} x ${side} scan opens; zoom to 16 screen pixels per image pixel; the cursor reads its pixel`, async (t) => {
  opened = await open_workbench(browser.context);
  const { page, errors } = opened;
  await note_memory(t, page, "before the scan");
  // The longest time between two frames while the scan opens.
  await page.evaluate(() => {
    window.frame_gaps = { largest: 0, last: performance.now(), running: true };
    const tick = (now) => {
      const gaps = window.frame_gaps;
      gaps.largest = Math.max(gaps.largest, now - gaps.last);
      gaps.last = now;
      if (gaps.running) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  const started = Date.now();
  await page.setInputFiles("#scan-file", file);
  await page.waitForFunction((s) => document.getElementById("scan-info").textContent.startsWith(`scan-${s}.png: ${s} × ${s} pixels`), side, { timeout: 180000 });
  const wall = Date.now() - started;
  const { largest, open_ms } = await page.evaluate(() => {
    window.frame_gaps.running = false;
    return { largest: window.frame_gaps.largest, open_ms: Number(document.getElementById("scan-info").dataset.openMs) };
  });
  t.diagnostic(`opening ${side} x ${side} (${(fs.statSync(file).size / 1e6).toFixed(1)} MB PNG): ${open_ms} ms to decode and tile, ` +
    `${wall} ms until shown; longest pause between frames ${largest.toFixed(0)} ms`);

  const frame = async () => page.evaluate(() => new Promise((resolve) => {
    const start = performance.now();
    requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - start)));
  }));
  t.diagnostic(`frame of the whole scan: ${(await frame()).toFixed(0)} ms`);
  await note_memory(t, page, "with the scan shown, its ink being read");

  // Zoom with the wheel near the crossing of two drawn lines at (c, c) to
  // at least 16 screen pixels per image pixel: the image point under the
  // cursor stays under it (within the half screen pixel by which the view
  // keeps image pixels on screen pixels).
  const crossing = await screen_point(page, c, c);
  const mouse = { x: Math.round(crossing.x), y: Math.round(crossing.y) };
  await page.mouse.move(mouse.x, mouse.y);
  for (let zoom = crossing.view.zoom; zoom < 16; zoom *= 1.5) await page.mouse.wheel(0, -100);
  await page.waitForFunction(() => Number(document.getElementById("view").dataset.zoom) >= 16);
  const zoomed = await screen_point(page, c, c);
  const zoom = zoomed.view.zoom;
  t.diagnostic(`frame at zoom ${zoom.toFixed(1)}: ${(await frame()).toFixed(0)} ms`);
  const under = (view) => [view.left + (mouse.x - view.x) / view.zoom, view.top + (mouse.y - view.y) / view.zoom];
  const [before_x, before_y] = under(crossing.view), [after_x, after_y] = under(zoomed.view);
  assert.ok(Math.abs(before_x - after_x) <= 0.5 / zoom && Math.abs(before_y - after_y) <= 0.5 / zoom,
    `under the cursor: ${before_x}, ${before_y} before, ${after_x}, ${after_y} after`);

  // The pixel under the cursor, whole pixels as the programs count them:
  // anywhere within pixel (c, c) it reads c, c; past its right edge,
  // c + 1.
  await page.mouse.move(zoomed.x + zoom * 0.4, zoomed.y - zoom * 0.4);
  await page.waitForFunction((text) => document.getElementById("cursor-pixel").textContent === text, `X ${c}  Y ${c}`);
  await page.mouse.move(zoomed.x + zoom * 0.6, zoomed.y);
  await page.waitForFunction((text) => document.getElementById("cursor-pixel").textContent === text, `X ${c + 1}  Y ${c}`);

  // The scan's drawn column (c) is where the view says: a band of black
  // exactly one image pixel (zoom screen pixels) wide, in a tile away from
  // the first.
  const row = Math.round(zoomed.y + 3 * zoom);
  const shot = png_pixels(await page.screenshot({ clip: { x: Math.round(zoomed.x - 3 * zoom), y: row, width: Math.round(6 * zoom), height: 1 } }));
  const dark = [];
  for (let x = 0; x < shot.width; ++x) if (shot.data[x * 4] < 60) dark.push(x);
  const left_edge = Math.round(zoomed.x - 3 * zoom);
  assert.ok(dark.length > 0, "the drawn column is in view");
  const band = [left_edge + dark[0], left_edge + dark[dark.length - 1] + 1];
  const expected = [zoomed.x - zoom / 2, zoomed.x + zoom / 2];
  assert.ok(Math.abs(band[0] - expected[0]) <= 1 && Math.abs(band[1] - expected[1]) <= 1,
    `column ${c} drawn at ${band}, the view puts it at ${expected}`);

  // The graticule finder's ink of the scan (one byte a pixel in the
  // library's memory), read in the background since the scan opened.
  await page.waitForFunction(() => document.body.dataset.gridfindInk === "ready", null, { timeout: 300000 });
  t.diagnostic(`the finder's ink of the scan ready ${((Date.now() - started) / 1000).toFixed(1)} s after opening began`);
  await note_memory(t, page, "with the scan and its ink");

  assert.deepEqual(errors, []);
});

// The drawn lines as a graticule: latitude 50 on the top row of pixels,
// falling by the interval every line down; longitude 10 on the left column,
// rising by the interval every line to the right. The crossing of lines
// (i, j) is pixel (i * spacing, j * spacing), the centre of the drawn
// pixel (pixels count from the centre of the top-left one).
const interval = 0.25;
const position_of = (x, y) => ({ lat: 50 - (interval * y) / spacing, lon: 10 + (interval * x) / spacing });

// The rows of the points table: [x, y, lat, lon] as the inputs hold them.

// The native gridfind on the same file from the same starts: its point
// lines and its processor time (user + system, as bash's time reports it).
function native_gridfind(starts_text) {
  const work = scratch_folder("native-gridfind");
  try {
    fs.writeFileSync(path.join(work, "starts.txt"), starts_text);
    const run = timed(path.join(native_bin, "gridfind"), ["--step", String(interval), "--points", "starts.txt", "-o", "found.txt", file], work);
    assert.equal(run.status, 0, `native gridfind: ${run.stderr}`);
    return { points: fs.readFileSync(path.join(work, "found.txt"), "utf8"), cpu: run.cpu, wall: run.wall };
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

test(`find the graticule on the ${side} x ${side} scan: every crossing inside it at its pixel, as the native gridfind finds them`, async (t) => {
  assert.ok(opened, "the scan is open in a page");
  const { page, errors } = opened;
  await page.selectOption("#method", "lsqcal");
  // Zoom 1 on the middle of the scan, out until three crossings near it are
  // well inside the view.
  const view_box = await page.$eval("#view", (view) => {
    const box = view.getBoundingClientRect();
    return { left: box.left, top: box.top, right: box.right, bottom: box.bottom };
  });
  const starts = [[c, c], [c + spacing, c], [c, c + spacing]];
  const inside = async () => {
    for (const [x, y] of starts) {
      const at = await screen_point(page, x, y);
      if (at.x < view_box.left + 20 || at.x > view_box.right - 20 || at.y < view_box.top + 20 || at.y > view_box.bottom - 20) return false;
    }
    return true;
  };
  await page.focus("#view");
  await page.keyboard.press("0");
  await page.keyboard.press("1");
  for (let out = 0; !(await inside()); ++out) {
    assert.ok(out < 4, "three crossings in view");
    await page.keyboard.press("-");
  }
  // Clicked as a user clicks them (each snaps onto the crossing under it),
  // their positions typed, the interval typed.
  for (const [i, [x, y]] of starts.entries()) {
    const at = await screen_point(page, x, y);
    await page.mouse.click(at.x, at.y);
    const { lat, lon } = position_of(x, y);
    await page.getByLabel(`Point ${i} Latitude`, { exact: true }).fill(String(lat));
    await page.getByLabel(`Point ${i} Longitude`, { exact: true }).fill(String(lon));
  }
  const placed = (await point_rows(page)).map((row) => row.map(Number));
  assert.equal(placed.length, 3);
  for (const [i, [x, y]] of starts.entries()) {
    assert.ok(Math.hypot(placed[i][0] - x, placed[i][1] - y) <= 1, `start ${i} placed at ${placed[i]}, clicked at ${x} ${y}`);
  }
  await page.fill("#gridfind-step", String(interval));

  // Find, with the longest pause between the page's frames, the statuses
  // drawn, and the renderer's processor time while it runs.
  await page.evaluate(() => {
    document.body.dataset.gridfind = "";
    window.frame_gaps = { largest: 0, last: performance.now(), running: true, statuses: [] };
    const tick = (now) => {
      const gaps = window.frame_gaps;
      gaps.largest = Math.max(gaps.largest, now - gaps.last);
      gaps.last = now;
      const status = document.getElementById("gridfind-status").textContent;
      if (gaps.statuses.at(-1) !== status) gaps.statuses.push(status);
      if (gaps.running) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  await note_memory(t, page, "before the find");
  const cpu_before = renderer_cpu();
  const started = Date.now();
  await page.click("#gridfind-find");
  await page.waitForFunction(() => document.body.dataset.gridfind === "done", null, { timeout: 120000 });
  const wall = Date.now() - started;
  const cpu = renderer_cpu() - cpu_before;
  const status = await page.textContent("#gridfind-status");
  const { find_ms, largest, statuses } = await page.evaluate(() => {
    window.frame_gaps.running = false;
    const gaps = window.frame_gaps;
    return { find_ms: Number(document.getElementById("gridfind-status").dataset.findMs), largest: gaps.largest, statuses: gaps.statuses };
  });
  // The page shows that it is finding before the finder holds its thread.
  assert.ok(statuses.includes("Finding the crossings…"), `statuses drawn: ${statuses.join(" | ")}`);

  // Every crossing strictly inside the scan (the lines on its top row and
  // left column have one side only), and nothing else, at its pixel.
  const inner = new Map();
  for (let y = spacing; y < side; y += spacing) {
    for (let x = spacing; x < side; x += spacing) {
      const { lat, lon } = position_of(x, y);
      inner.set(`${lat} ${lon}`, [x, y]);
    }
  }
  const rows = (await point_rows(page)).map((row) => row.map(Number));
  assert.match(status, new RegExp(`^${inner.size} crossings found`));
  assert.equal(rows.length, inner.size);
  for (const [x, y, lat, lon] of rows) {
    const truth = inner.get(`${lat} ${lon}`);
    assert.ok(truth, `${lat} ${lon}: a crossing inside the scan, found once`);
    assert.ok(Math.abs(x - truth[0]) <= 0.05 && Math.abs(y - truth[1]) <= 0.05, `${lat} ${lon} found at ${x} ${y}, drawn at ${truth}`);
    inner.delete(`${lat} ${lon}`);
  }

  // The native program from the same starts: the same crossings, to a
  // thousandth of a pixel.
  const native = native_gridfind(placed.map(([x, y, lat, lon]) => `${lat} ${lon} ${x} ${y}`).join("\n") + "\n");
  const native_rows = native.points.split("\n").filter((line) => line !== "" && !line.startsWith("#")).map((line) => line.split(" ").map(Number));
  const page_at = new Map(rows.map(([x, y, lat, lon]) => [`${lat} ${lon}`, [x, y]]));
  assert.equal(native_rows.length, rows.length);
  for (const [lat, lon, x, y] of native_rows) {
    const found = page_at.get(`${lat} ${lon}`);
    assert.ok(found && Math.abs(found[0] - x) <= 0.0005 && Math.abs(found[1] - y) <= 0.0005,
      `${lat} ${lon}: native ${x} ${y}, page ${found}`);
  }
  const native_header = /^# gridfind: ([0-9]+ crossings found, [0-9]+ not)/.exec(native.points)?.[1];
  assert.ok(native_header && status.startsWith(native_header), `native "${native_header}", page "${status}"`);

  // lsqcal fits the crossings found: the lines are a graticule with no
  // model error, so no point is a blunder.
  await page.waitForFunction(() => [...document.querySelectorAll("#point-table td.residual")]
    .every((td) => td.textContent !== ""), null, { timeout: 60000 });
  assert.equal(await page.$("#point-table td.residual.blunder"), null);
  const residuals = await page.$$eval("#point-table td.residual", (tds) => tds.map((td) => td.textContent));
  t.diagnostic(`lsqcal's residuals, the first: ${residuals.slice(0, 3).join(", ")}`);
  await note_memory(t, page, "after the find and lsqcal's fit");

  t.diagnostic(`find on ${side} x ${side}, ${rows.length} crossings: ${find_ms} ms in the page (the finder's call); ` +
    `${(wall / 1000).toFixed(2)} s from the click to the table shown, the renderer's CPU over it ${cpu.toFixed(2)} s; ` +
    `longest pause between frames ${largest.toFixed(0)} ms`);
  t.diagnostic(`native gridfind on the PNG (its decoding included): CPU ${native.cpu.toFixed(2)} s, wall ${native.wall.toFixed(2)} s; ` +
    `browser/native ${(find_ms / 1000 / native.cpu).toFixed(2)} (the finder's time in the page over native CPU), ` +
    `${(cpu / native.cpu).toFixed(2)} (the renderer's CPU from the click to the table over native CPU)`);
  const m0 = memory["before the scan"], m1 = memory["with the scan and its ink"], m2 = memory["before the find"], m3 = memory["after the find and lsqcal's fit"];
  if (m0 && m1) {
    t.diagnostic(`the scan and its ink added: renderer RSS ${mb(m1.renderer - m0.renderer)}, all processes ${mb(m1.all - m0.all)}, ` +
      `WebAssembly ${mb(m1.wasm - m0.wasm)} (the ink alone ${mb(side * side)}); the find and the fit added: renderer RSS ${mb(m3.renderer - m2.renderer)}, ` +
      `all processes ${mb(m3.all - m2.all)}, WebAssembly ${mb(m3.wasm - m2.wasm)}, JS heap ${mb(m3.js_heap - m2.js_heap)}`);
  }
  assert.deepEqual(errors, []);
});

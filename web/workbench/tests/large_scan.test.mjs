// A scan of 12,000 x 12,000 pixels opens without freezing the page: the
// time it takes and the longest pause of the page's frames while it opens
// are printed as benchmark figures (not asserted: the machine's load sets
// them). Then zoom to 16 screen pixels per image pixel and more, and the
// pixel under the cursor is the right one.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { large_scan_png, launch, open_workbench, png_pixels, scratch_folder, screen_point } from "./support.mjs";

const side = Number(process.env.VELORIN_LARGE_SCAN ?? 12000);  // pixels
const c = Math.floor(side / 1000) * 500;  // a crossing of drawn lines near the middle
let browser, folder, file;

before(async () => {
  folder = scratch_folder("large");
  file = path.join(folder, `scan-${side}.png`);
  fs.writeFileSync(file, large_scan_png(side, side));
  browser = await launch();
});

after(async () => {
  await browser?.close();
  fs.rmSync(folder, { recursive: true, force: true });
});

test(`a ${side} x ${side} scan opens; zoom to 16 screen pixels per image pixel; the cursor reads its pixel`, async (t) => {
  const { page, errors } = await open_workbench(browser.context);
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
  const { largest, opened } = await page.evaluate(() => {
    window.frame_gaps.running = false;
    return { largest: window.frame_gaps.largest, opened: Number(document.getElementById("scan-info").dataset.openMs) };
  });
  t.diagnostic(`opening ${side} x ${side} (${(fs.statSync(file).size / 1e6).toFixed(1)} MB PNG): ${opened} ms to decode and tile, ` +
    `${wall} ms until shown; longest pause between frames ${largest.toFixed(0)} ms`);

  const frame = async () => page.evaluate(() => new Promise((resolve) => {
    const start = performance.now();
    requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - start)));
  }));
  t.diagnostic(`frame of the whole scan: ${(await frame()).toFixed(0)} ms`);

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

  assert.deepEqual(errors, []);
  await page.close();
});

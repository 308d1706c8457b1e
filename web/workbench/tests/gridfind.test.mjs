// Find the graticule, in Chromium, on a sheet drawn with PROJ
// (gridfind-sheet/, with its truth): three crossings clicked, the interval
// typed, every crossing found as one of lsqcal's points within a fraction of
// a pixel of the truth, with lsqcal's residuals; a marker moved by hand with
// Shift held (no snap) named a blunder; a click beside a crossing snapped
// onto it; rectfree's three and conecal's nine points taken from the
// crossings found.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import { launch, open_workbench, point_rows, screen_point } from "./support.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const sheet_file = path.join(here, "gridfind-sheet/sheet.png");
const read_points = (name) => fs.readFileSync(path.join(here, "gridfind-sheet", name), "utf8")
  .trim().split("\n").map((line) => line.split(" ").map(Number));
const truth = read_points("truth.txt");
const starts = read_points("starts.txt");
const truth_at = (lat, lon) => truth.find(([a, o]) => Math.abs(a - lat) < 1e-9 && Math.abs(o - lon) < 1e-9);

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

async function page_with_sheet(method) {
  const opened = await open_workbench(browser.context);
  const { page } = opened;
  await page.setInputFiles("#scan-file", sheet_file);
  await page.waitForFunction(() => /785 × 781 pixels/.test(document.getElementById("scan-info").textContent));
  await page.selectOption("#method", method);
  await page.waitForFunction(() => document.body.dataset.gridfindInk === "ready");
  await page.focus("#view");
  await page.keyboard.press("1");
  return opened;
}

async function click_pixel(page, x, y) {
  const at = await screen_point(page, x, y);
  await page.mouse.click(at.x, at.y);
}

// The rows of the points table: [x, y, lat, lon] as the inputs hold them.

async function find(page, step) {
  await page.fill("#gridfind-step", step);
  await page.click("#gridfind-find");
  await page.waitForFunction(() => document.body.dataset.gridfind === "done");
  return page.textContent("#gridfind-status");
}

test("lsqcal: every crossing found near the truth, fitted; a marker moved by hand is a blunder", async () => {
  const { page, errors } = await page_with_sheet("lsqcal");
  // The three starts clicked with Shift held: whole pixels, as read by eye.
  await page.keyboard.down("Shift");
  for (const [, , x, y] of starts) await click_pixel(page, x, y);
  await page.keyboard.up("Shift");
  for (const [i, [lat, lon]] of starts.entries()) {
    await page.getByLabel(`Point ${i} Latitude`, { exact: true }).fill(String(lat));
    await page.getByLabel(`Point ${i} Longitude`, { exact: true }).fill(String(lon));
  }
  assert.match(await find(page, "0.02,0.03"), /^16 crossings found, 16 not/);
  const rows = await point_rows(page);
  assert.equal(rows.length, 16);
  for (const row of rows) {
    const [x, y, lat, lon] = row.map(Number);
    const exact = truth_at(lat, lon);
    assert.ok(exact, `${row}: a crossing of the sheet`);
    assert.ok(Math.hypot(x - exact[2], y - exact[3]) < 0.3, `${row}: ${exact[2]} ${exact[3]}`);
  }
  await page.waitForFunction(() => [...document.querySelectorAll("#point-table td.residual")]
    .every((td) => td.textContent !== ""), null, { timeout: 60000 });
  assert.equal(await page.$("#point-table td.residual.blunder"), null);

  // Point 5 dragged 6 pixels right with Shift held: not snapped back, and
  // lsqcal names it.
  const [x5, y5] = (await point_rows(page))[5].map(Number);
  const from = await screen_point(page, x5, y5);
  const to = await screen_point(page, x5 + 6, y5);
  await page.keyboard.down("Shift");
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 4 });
  await page.mouse.up();
  await page.keyboard.up("Shift");
  await page.waitForFunction(() => document.querySelector("#point-table td.residual.blunder") !== null,
    null, { timeout: 60000 });
  const blunders = await page.$$eval("#point-table tbody tr", (trs) =>
    trs.map((tr, i) => [i, tr.querySelector("td.residual").className]).filter(([, c]) => /blunder/.test(c)));
  assert.deepEqual(blunders.map(([i]) => i), [5]);
  assert.deepEqual(errors, []);
  await page.close();
});

test("snap: a click beside a crossing lands on it, to a fraction of a pixel; Shift keeps the click", async () => {
  const { page, errors } = await page_with_sheet("lsqcal");
  const [, , tx, ty] = truth_at(48.02, 9.03);
  await click_pixel(page, Math.round(tx) + 3, Math.round(ty) - 2);
  const [, , ux, uy] = truth_at(48.04, 9.06);
  await page.keyboard.down("Shift");
  await click_pixel(page, Math.round(ux) + 3, Math.round(uy) - 2);
  await page.keyboard.up("Shift");
  const rows = await point_rows(page);
  const [sx, sy] = rows[0].slice(0, 2).map(Number);
  assert.ok(Math.hypot(sx - tx, sy - ty) < 0.3, `snapped to ${sx} ${sy}, truth ${tx} ${ty}`);
  assert.notEqual(sx, Math.round(sx));
  assert.deepEqual(rows[1].slice(0, 2).map(Number), [Math.round(ux) + 3, Math.round(uy) - 2]);
  assert.deepEqual(errors, []);
  await page.close();
});

// rectfree: three free points typed; conecal: its grid typed and its nine
// points clicked roughly (its first three alone lie on one row). The points
// the method needs are then the widest rows and columns found, at whole pixels.
const calibrator_cases = [
  {
    method: "rectfree",
    type: async (page) => {
      for (const [i, [lat, lon]] of starts.entries()) {
        await page.getByLabel(`Point ${i} Latitude`, { exact: true }).fill(String(lat));
        await page.getByLabel(`Point ${i} Longitude`, { exact: true }).fill(String(lon));
      }
    },
    clicks: starts.map(([, , x, y]) => [x, y]),
    wanted: [[48, 9], [48, 9.09], [48.06, 9]],
  },
  {
    method: "conecal",
    type: async (page) => {
      for (const [i, lat] of ["48", "48.02", "48.04"].entries()) {
        await page.getByLabel(`Latitude (${["bottom", "middle", "top"][i]} row)`, { exact: true }).fill(lat);
      }
      for (const [i, lon] of ["9", "9.03", "9.06"].entries()) {
        await page.getByLabel(`Longitude (${["left", "middle", "right"][i]} column)`, { exact: true }).fill(lon);
      }
    },
    clicks: [48, 48.02, 48.04].flatMap((lat) => [9, 9.03, 9.06].map((lon) => {
      const [, , x, y] = truth_at(lat, lon);
      return [Math.round(x) + 2, Math.round(y) - 1];
    })),
    wanted: [48, 48.04, 48.06].flatMap((lat) => [9, 9.06, 9.09].map((lon) => [lat, lon])),
  },
];

for (const c of calibrator_cases) {
  test(`${c.method}: its points are taken from the crossings found`, async () => {
    const { page, errors } = await page_with_sheet(c.method);
    await page.keyboard.down("Shift");
    for (const [x, y] of c.clicks) await click_pixel(page, x, y);
    await page.keyboard.up("Shift");
    await c.type(page);
    assert.match(await find(page, "0.02,0.03"), new RegExp(`^16 crossings found.*${c.method}'s points are taken from them`));
    const rows = await point_rows(page);
    for (const [i, [lat, lon]] of c.wanted.entries()) {
      const [, , x, y] = truth_at(lat, lon);
      const [px, py] = rows[i].slice(0, 2).map(Number);
      assert.ok(Math.abs(px - x) <= 1 && Math.abs(py - y) <= 1 && Number.isInteger(px) && Number.isInteger(py),
        `point ${i}: ${px} ${py}, truth of ${lat} ${lon} ${x} ${y}`);
    }
    if (c.method === "rectfree") {
      for (const [i, [lat, lon]] of c.wanted.entries()) assert.deepEqual(rows[i].slice(2).map(Number), [lat, lon]);
    } else {
      const grid = await page.$$eval("#grid-fields input", (inputs) => inputs.map((input) => input.value));
      assert.deepEqual(grid, ["48", "48.04", "48.06", "9", "9.06", "9.09"]);
    }
    assert.deepEqual(errors, []);
    await page.close();
  });
}

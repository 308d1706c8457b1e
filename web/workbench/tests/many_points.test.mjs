// lsqcal's points by the thousand, from a session file: the page builds its
// table and has every position checked without holding the page. Prints
// (does not assert) the time until the points are ready for Calibrate, the
// longest task the page ran meanwhile and how many ran over 100 ms, then the
// same for the residuals of all points and for Calibrate.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { launch, open_workbench, scratch_folder } from "./support.mjs";

let browser, folder;
before(async () => {
  browser = await launch();
  folder = scratch_folder("many");
});
after(async () => {
  await browser?.close();
  fs.rmSync(folder, { recursive: true, force: true });
});

// A session of lsqcal points on a grid of `rows` x `columns` over a
// 1000 x 800 scan; `distinct` gives every point positions of its own,
// otherwise the points of a row share its latitude and those of a column
// its longitude (the crossings of a graticule).
function session(rows, columns, distinct) {
  const points = [];
  for (let i = 0; i < rows; ++i) {
    for (let j = 0; j < columns; ++j) {
      const lat = distinct ? (47 + i * 0.02 + j * 0.00001).toFixed(5) : (47 + i * 0.02).toFixed(2);
      const lon = distinct ? (10 + j * 0.02 + i * 0.00001).toFixed(5) : (10 + j * 0.02).toFixed(2);
      points.push({ x: 100 + Math.round(j * 800 / columns), y: 700 - Math.round(i * 600 / rows), lat, lon });
    }
  }
  const work = { lsqcal: { points } };
  return JSON.stringify({ format: "velorin-workbench-session", version: 1, method: "lsqcal", file_name: "map.txt",
    scan: { name: "sheet.png", width: 1000, height: 800 }, overlay: { step: "", round_trip: false }, work });
}

// Tasks of 50 ms or more (Chromium's long tasks), from now on.
const watch_tasks = (page) => page.evaluate(() => {
  window.long_tasks = [];
  new PerformanceObserver((list) => window.long_tasks.push(...list.getEntries().map((e) => e.duration)))
    .observe({ type: "longtask" });
});
const tasks_since = async (page) => {
  const durations = await page.evaluate(() => window.long_tasks.splice(0));
  return { longest: Math.max(0, ...durations), over_100: durations.filter((d) => d > 100).length };
};

for (const [rows, columns, distinct] of (process.env.VELORIN_MANY ? JSON.parse(process.env.VELORIN_MANY) : [[100, 100, false], [20, 50, true]])) {
  const count = rows * columns;
  const kind = distinct ? "every position its own" : "the crossings of a graticule";
  test(`${count} lsqcal points from a session file (${kind}): ready for Calibrate`, { timeout: 600000 }, async (t) => {
    const { page, errors } = await open_workbench(browser.context);
    const file = path.join(folder, `many-${count}-${distinct}.json`);
    fs.writeFileSync(file, session(rows, columns, distinct));
    await watch_tasks(page);
    const started = Date.now();
    await page.setInputFiles("#session-file", file);
    await page.waitForFunction((n) => document.getElementById("point-table").dataset.accepted === String(2 * n),
      count, { timeout: 590000, polling: 250 });
    const ready_s = (Date.now() - started) / 1000;
    const checking = await tasks_since(page);
    t.diagnostic(`${count} points (${kind}): ready in ${ready_s.toFixed(1)} s; longest task ${checking.longest.toFixed(0)} ms, ` +
      `${checking.over_100} over 100 ms`);
    // The table builds the rows in sight, and the last point's row when
    // the panel is scrolled to its end.
    const built = await page.locator("#point-table tbody tr").count();
    assert.ok(built > 0 && built < Math.min(count, 200), `${built} rows built`);
    assert.match(await page.locator("#point-summary").textContent(), new RegExp(`^${count} points: ${2 * count} of ${2 * count} positions read\\.$`));
    await page.evaluate(() => { const side = document.getElementById("side"); side.scrollTop = side.scrollHeight; });
    await page.waitForFunction((last) => [...document.querySelectorAll("#point-table tbody tr")].some((tr) => tr.dataset.index === String(last)), count - 1);

    // Then the residuals of every point, from lsqcal.
    await page.waitForFunction(() => document.querySelector("#point-table td.residual")?.textContent !== "",
      null, { timeout: 120000, polling: 250 });
    const fitting = await tasks_since(page);
    t.diagnostic(`${count} points: residuals in ${((Date.now() - started) / 1000 - ready_s).toFixed(1)} s more; ` +
      `longest task ${fitting.longest.toFixed(0)} ms`);
    assert.equal(await page.evaluate(() => document.body.dataset.fitter), "worker");
    // The residual table, too, builds the rows in sight of its box.
    const residual_rows = () => page.$$eval("#residual-table tbody tr", (trs) => trs.map((tr) => tr.cells[0].textContent));
    assert.ok((await residual_rows()).length < Math.min(count, 200));
    await page.evaluate(() => { const box = document.getElementById("residual-box"); box.scrollTop = box.scrollHeight; });
    await page.waitForFunction((last) => [...document.querySelectorAll("#residual-table tbody tr")].some((tr) => tr.cells[0].textContent === String(last)), count - 1);
    if (process.env.VELORIN_SHOTS) await page.screenshot({ path: `${process.env.VELORIN_SHOTS}/many-${count}.png` });

    // The panel holds still with Calibrate, below the table's end, in
    // sight: the window of rows settles instead of pulling the panel back
    // and forth each frame.
    for (const block of ["end", "center", "start", "nearest"]) {
      const positions = await page.evaluate(async (block) => {
        document.getElementById("calibrate").scrollIntoView({ block });
        const seen = [];
        for (let frame = 0; frame < 12; ++frame) {
          await new Promise((resolve) => requestAnimationFrame(resolve));
          seen.push(document.getElementById("side").scrollTop);
        }
        return seen.slice(2);
      }, block);
      assert.equal(new Set(positions).size, 1, `Calibrate scrolled to the ${block}: the panel's position over ten frames ${positions.join(", ")}`);
    }

    // Calibrate: lsqcal runs in the worker, beside the page.
    await tasks_since(page);
    const clicked = Date.now();
    await page.click("#calibrate");
    await page.waitForFunction(() => /wrote map\.txt/.test(document.getElementById("calibrate-status").textContent),
      null, { timeout: 120000, polling: 250 });
    const calibrating = await tasks_since(page);
    t.diagnostic(`${count} points: Calibrate in ${((Date.now() - clicked) / 1000).toFixed(1)} s; ` +
      `longest task ${calibrating.longest.toFixed(0)} ms`);
    assert.equal(await page.evaluate(() => document.body.dataset.runner), "worker");
    assert.deepEqual(errors, []);
    await page.close();
  });
}

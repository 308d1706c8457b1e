// The ED50 panel, the help page, and the page served over HTTP (its
// modules beside it) instead of opened from disk.
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { after, before, test } from "node:test";
import { downloaded, launch, open_workbench, run_native, scan_png, scratch_folder, screen_point, web_bin } from "./support.mjs";

let browser, folder;

before(async () => {
  folder = scratch_folder("pages");
  browser = await launch();
});

after(async () => {
  await browser?.close();
  fs.rmSync(folder, { recursive: true, force: true });
});

test("ED50 panel: pasted records come back from ed50conv --records with their ids and separators; a failed one says why", async () => {
  const { page, errors } = await open_workbench(browser.context);
  await page.click("#tab-ed50");
  const pasted = ["id;name;lat;lon", "P1;Brunswick;52;10", "P2;\"Munich; centre\";48:08;11:35", "",
    "P3;Madrid;40N;3W", "P4;typo;48,1x;11,5", "P5;north;90:0:1;10", "P6;comma;47,5;9,25"].join("\n");
  await page.fill("#ed50-input", pasted);
  await page.click("#ed50-convert");
  await page.waitForFunction(() => /converted/.test(document.getElementById("ed50-status").textContent));
  const rows = await page.$$eval("#ed50-table tbody tr", (trs) => trs.map((tr) => [...tr.cells].map((td) => td.textContent)));
  // WGS84 positions as ed50conv's own documentation gives them.
  assert.deepEqual(rows.slice(0, 7), [
    ["1", "id;name;lat;lon", "id;name;lat;lon", ""],
    ["2", "P1;Brunswick;52;10", "P1;Brunswick;51.999263;9.998852", ""],
    ["3", "P2;\"Munich; centre\";48:08;11:35", "P2;\"Munich; centre\";48.132498;11.582294", ""],
    ["4", "", "", ""],
    ["5", "P3;Madrid;40N;3W", "P3;Madrid;39.998793;-3.001351", ""],
    ["6", "P4;typo;48,1x;11,5", "P4;typo;*;*", "latitude '48,1x' is not an angle"],
    ["7", "P5;north;90:0:1;10", "P5;north;*;*", "latitude '90:0:1' lies outside -90..90"],
  ]);
  // 47,5 is 47.5 degrees (a decimal comma, the separator being the semicolon); the shift is a few seconds.
  const [, , lat, lon] = rows[7][2].split(";");
  assert.ok(Math.abs(Number(lat) - 47.5) < 0.01 && Math.abs(Number(lon) - 9.25) < 0.01, rows[7].join(" | "));
  assert.equal(await page.textContent("#ed50-status"), "4 converted, 2 failed.");

  // The CSV is the console program's output, byte for byte.
  const csv = await downloaded(page, "#ed50-save");
  assert.equal(csv.name, "wgs84-positions.csv");
  const native = run_native("ed50conv", pasted, ["--records"]);
  assert.equal(native.status, 1);
  assert.deepEqual(csv.bytes, new Uint8Array(native.stdout));
  assert.equal(await page.inputValue("#ed50-csv"), Buffer.from(native.stdout).toString("utf8"));
  assert.deepEqual(errors, []);
  await page.close();
});

test("ED50 panel: 20,000 records with one bad line take one run; the table shows the first 1,000 lines and the failed one", async (t) => {
  const { page, errors } = await open_workbench(browser.context);
  await page.click("#tab-ed50");
  const lines = ["point,lat,lon"];
  for (let i = 1; i <= 20000; ++i) lines.push(i === 15000 ? "Q15000,48.1.2,11.5" : `Q${i},${(40 + i / 1000).toFixed(3)},${(i / 2000).toFixed(4)}`);
  const pasted = lines.join("\n") + "\n";
  // Pasted at once, as a paste puts it there (typing it would take long).
  await page.$eval("#ed50-input", (input, text) => { input.value = text; }, pasted);
  // The time to convert and the longest task the page ran meanwhile
  // (Chromium's long tasks, 50 ms and more), printed.
  await page.evaluate(() => {
    window.long_tasks = [];
    new PerformanceObserver((list) => window.long_tasks.push(...list.getEntries().map((e) => e.duration))).observe({ type: "longtask" });
  });
  const started = Date.now();
  await page.click("#ed50-convert");
  await page.waitForFunction(() => /converted/.test(document.getElementById("ed50-status").textContent), null, { timeout: 60000 });
  const longest = await page.evaluate(() => Math.max(0, ...window.long_tasks));
  t.diagnostic(`20,000 records converted and shown in ${Date.now() - started} ms; longest task ${longest.toFixed(0)} ms`);
  assert.equal(await page.textContent("#ed50-status"),
    "19999 converted, 1 failed. The table shows the first 1000 lines and every failed one; the CSV holds all 20001.");
  const rows = await page.$$eval("#ed50-table tbody tr", (trs) => trs.map((tr) => [...tr.cells].map((td) => td.textContent)));
  assert.equal(rows.length, 1001);
  assert.deepEqual(rows[1000], ["15001", "Q15000,48.1.2,11.5", "Q15000,*,*", "latitude '48.1.2' is not an angle"]);
  const csv = await page.inputValue("#ed50-csv");
  assert.equal(csv, Buffer.from(run_native("ed50conv", pasted, ["--records"]).stdout).toString("utf8"));
  assert.deepEqual(errors, []);
  await page.close();
});

test("help: a manual page in the workbench, opened with F1 and the tab", async () => {
  const { page } = await open_workbench(browser.context);
  await page.keyboard.press("F1");
  assert.equal(await page.isVisible("#help-page"), true);
  assert.equal(await page.isVisible("#workbench-page"), false);
  for (const heading of ["NAME", "SYNOPSIS", "DESCRIPTION", "STEPS", "TYPING ANGLES", "KEYS", "FILES", "SEE ALSO"]) {
    assert.equal(await page.locator("#help-page h3", { hasText: heading }).count(), 1, heading);
  }
  await page.click("#tab-workbench");
  assert.equal(await page.isVisible("#workbench-page"), true);
  await page.close();
});

test("served over HTTP: index.html runs its modules and the engine from beside it, and asks for nothing else", async () => {
  const types = { ".html": "text/html", ".mjs": "text/javascript", ".wasm": "application/wasm", ".css": "text/css", ".svg": "image/svg+xml" };
  const server = http.createServer((request, response) => {
    const file = path.join(web_bin, path.normalize(decodeURIComponent(new URL(request.url, "http://x").pathname)));
    if (!file.startsWith(web_bin) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.statusCode = 404;
      response.end();
      return;
    }
    response.setHeader("Content-Type", types[path.extname(file)] ?? "application/octet-stream");
    response.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  try {
    const { page, requests, errors } = await open_workbench(browser.context, `${origin}/index.html`);
    assert.ok(requests.some((url) => url === `${origin}/workbench/main.mjs`), "the modules come from the folder");
    const scan_file = path.join(folder, "sheet.png");
    fs.writeFileSync(scan_file, scan_png());
    await page.setInputFiles("#scan-file", scan_file);
    await page.waitForFunction(() => /1000 × 800 pixels/.test(document.getElementById("scan-info").textContent));
    await page.selectOption("#method", "rectcal");
    for (const [label, text] of [["Latitude (bottom)", "47"], ["Latitude (top)", "49"], ["Longitude (left)", "10"], ["Longitude (right)", "12"]]) {
      await page.getByLabel(label, { exact: true }).fill(text);
    }
    for (const [x, y] of [[150, 700], [850, 700], [190, 140]]) {
      const at = await screen_point(page, x, y);
      await page.mouse.click(at.x, at.y);
    }
    await page.waitForFunction(() => document.querySelectorAll(".reading.accepted").length === 4);
    await page.click("#calibrate");
    await page.waitForFunction(() => /wrote map\.txt/.test(document.getElementById("calibrate-status").textContent));
    await page.waitForFunction(() => document.querySelectorAll("#overlay-graticule polyline").length > 0);
    const block = await downloaded(page, "#save-block");
    const answers = await downloaded(page, "#save-answers");
    assert.deepEqual(block.bytes, run_native("rectcal", answers.bytes).files["map.txt"]);
    // lsqcal's residuals, fitted in a worker of the module beside the page.
    await page.selectOption("#method", "lsqcal");
    for (const [i, [x, y, lat, lon]] of [[150, 700, "47", "10"], [850, 700, "47", "12"], [190, 140, "49", "10"]].entries()) {
      const at = await screen_point(page, x, y);
      await page.mouse.click(at.x, at.y);
      await page.getByLabel(`Point ${i} Latitude`, { exact: true }).fill(lat);
      await page.getByLabel(`Point ${i} Longitude`, { exact: true }).fill(lon);
    }
    await page.waitForFunction(() => document.querySelector("#residual-table tbody tr"));
    assert.equal(await page.evaluate(() => document.body.dataset.fitter), "worker");
    assert.ok(requests.includes(`${origin}/workbench/fit_worker.mjs`));
    // Calibrate runs lsqcal in that worker, from the module beside the page.
    await page.click("#calibrate");
    await page.waitForFunction(() => /wrote map\.txt/.test(document.getElementById("calibrate-status").textContent));
    assert.equal(await page.evaluate(() => document.body.dataset.runner), "worker");
    assert.ok(requests.includes(`${origin}/lsqcal.wasm`));
    assert.ok(requests.includes(`${origin}/rectcal.wasm`) && requests.includes(`${origin}/blockview.wasm`));
    assert.deepEqual(requests.filter((url) => !url.startsWith(`${origin}/`) && !url.startsWith("blob:") && !url.startsWith("data:")), []);
    assert.deepEqual(errors, []);
    await page.close();
  } finally {
    server.close();
  }
});

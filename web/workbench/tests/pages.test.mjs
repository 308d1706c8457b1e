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

test("ED50 panel: pasted positions come back from ed50conv as a table and as CSV; bad lines say why", async () => {
  const { page, errors } = await open_workbench(browser.context);
  await page.click("#tab-ed50");
  await page.fill("#ed50-input", ["52; 10", "48 8 0\t11 35", "", "40; -3", "90 0 1; 10", "52 10", "E; 10", "47,5; 9,25"].join("\n"));
  await page.click("#ed50-convert");
  await page.waitForFunction(() => /converted/.test(document.getElementById("ed50-status").textContent));
  const rows = await page.$$eval("#ed50-table tbody tr", (trs) => trs.map((tr) => [...tr.cells].map((td) => td.textContent)));
  // WGS84 positions of the first three as ed50conv's own documentation gives them.
  assert.deepEqual(rows.slice(0, 3), [
    ["1", "52", "10", "51.999263", "9.998852", "51.999263 (51°59'57.35\"N), 9.998852 (9°59'55.87\"E)"],
    ["2", "48 8 0", "11 35", "48.132498", "11.582294", "48.132498 (48°7'56.99\"N), 11.582294 (11°34'56.26\"E)"],
    ["4", "40", "-3", "39.998793", "-3.001351", "39.998793 (39°59'55.65\"N), -3.001351 (3°0'4.86\"W)"],
  ]);
  assert.equal(rows[3][5], "latitude refused: beyond 90 degrees: a latitude lies from -90 to 90 (south negative)");
  assert.equal(rows[4][5], "write the latitude and the longitude separated by a semicolon (48 8 0; 11 35)");
  assert.equal(rows[5][5], "ed50conv stopped here: a line that starts with E is its exit answer");
  // 47,5 is 47.5 degrees (a decimal comma); the shift is a few seconds.
  assert.ok(Math.abs(Number(rows[6][3]) - 47.5) < 0.01 && Math.abs(Number(rows[6][4]) - 9.25) < 0.01, rows[6].join(" | "));
  assert.equal(await page.textContent("#ed50-status"), "4 converted, 3 refused.");

  const csv = await downloaded(page, "#ed50-save");
  assert.equal(csv.name, "wgs84-positions.csv");
  const lines = Buffer.from(csv.bytes).toString("utf8").split("\r\n");
  assert.equal(lines[0], "line,ed50_latitude,ed50_longitude,wgs84_latitude,wgs84_longitude,wgs84_position,error");
  assert.equal(lines[1], "1,52,10,51.999263,9.998852,\"51.999263 (51°59'57.35\"\"N), 9.998852 (9°59'55.87\"\"E)\",");
  assert.equal(lines[4], "5,90 0 1,10,,,,latitude refused: beyond 90 degrees: a latitude lies from -90 to 90 (south negative)");
  assert.equal(lines.length, 9);  // header, seven positions, and the empty rest after the last line end

  // Every converted line agrees with the console program's answer.
  const native = Buffer.from(run_native("ed50conv", "52\n10\n48 8 0\n11 35\n40\n-3\n47,5\n9,25\nE\n").stdout).toString("latin1");
  const answers = [...native.matchAll(/WGS84-Position is (.*)\n/g)].map((m) => m[1].replaceAll("\u00a1", "°"));
  assert.deepEqual([rows[0][5], rows[1][5], rows[2][5], rows[6][5]], answers);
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
    assert.ok(requests.includes(`${origin}/rectcal.wasm`) && requests.includes(`${origin}/blockview.wasm`));
    assert.deepEqual(requests.filter((url) => !url.startsWith(`${origin}/`) && !url.startsWith("blob:") && !url.startsWith("data:")), []);
    assert.deepEqual(errors, []);
    await page.close();
  } finally {
    server.close();
  }
});

// The whole road on a synthetic scan with a known graticule, as a user
// takes it: open the scan, type the grid's latitudes and longitudes, click
// the nine grid points at their known pixels, calibrate, save; the block is
// byte for byte what the console program writes for the saved answer file,
// the graticule drawn over the scan lies on the scan's own lines, and the
// page asked nothing of the network.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import {
  downloaded, launch, open_workbench, png_pixels, run_native, scan, scan_lines, scan_pixel, scan_png, scratch_folder,
  screen_point,
} from "./support.mjs";

let browser, page, requests, errors, folder;

before(async () => {
  folder = scratch_folder("conecal");
  fs.writeFileSync(path.join(folder, "sheet.png"), scan_png());
  browser = await launch();
  ({ page, requests, errors } = await open_workbench(browser.context));
});

after(async () => {
  await browser?.close();
  fs.rmSync(folder, { recursive: true, force: true });
});

// Latitudes of the rows and longitudes of the columns, typed in several of
// the notations the entry routine takes.
const typed = {
  "Latitude (bottom row)": "47",
  "Latitude (middle row)": "48 0 0",
  "Latitude (top row)": "49,0",
  "Longitude (left column)": "10",
  "Longitude (middle column)": "11 0",
  "Longitude (right column)": "12",
};

async function click_pixel(x, y) {
  const at = await screen_point(page, x, y);
  await page.mouse.click(at.x, at.y);
}

test("conecal: open, type, click, calibrate; the saved block is the console program's for the saved answers", async () => {
  await page.setInputFiles("#scan-file", path.join(folder, "sheet.png"));
  await page.waitForFunction(() => /1000 × 800 pixels/.test(document.getElementById("scan-info").textContent));

  for (const [label, text] of Object.entries(typed)) await page.getByLabel(label, { exact: true }).fill(text);
  // Every value is read by the program and shown back as it reads it.
  await page.waitForFunction(() => document.querySelectorAll("#grid-fields .reading.accepted").length === 6);
  const readings = await page.$$eval("#grid-fields .reading", (nodes) => nodes.map((n) => n.textContent));
  assert.equal(readings[1], "reads as 48.000000 (48°0'0.00\"N)");
  assert.equal(readings[2], "reads as 49.000000 (49°0'0.00\"N)");

  await page.focus("#view");
  await page.keyboard.press("1");  // one screen pixel per image pixel
  for (const node of scan.nodes) await click_pixel(node.x, node.y);
  const table = await page.$$eval("#point-table tbody tr", (rows) =>
    rows.map((row) => [...row.querySelectorAll(".pixel-cell input")].map((input) => Number(input.value))));
  assert.deepEqual(table, scan.nodes.map((n) => [n.x, n.y]));

  await page.click("#calibrate");
  await page.waitForFunction(() => /wrote map\.txt/.test(document.getElementById("calibrate-status").textContent));
  const block = await downloaded(page, "#save-block");
  const answers = await downloaded(page, "#save-answers");
  assert.equal(block.name, "map.txt");
  assert.equal(answers.name, "map-answers.txt");

  // The answer file: the six values as typed, the nine pixels in the
  // program's order, E for each test loop, the file name.
  const expected_answers = [...Object.values(typed), ...scan.nodes.flatMap((n) => [String(n.x), String(n.y)]), "E", "E", "map.txt"]
    .map((line) => `${line}\n`).join("");
  assert.equal(Buffer.from(answers.bytes).toString("utf8"), expected_answers);

  const native = run_native("conecal", answers.bytes);
  assert.equal(native.status, 0);
  assert.deepEqual(Object.keys(native.files), ["map.txt"]);
  assert.deepEqual(block.bytes, native.files["map.txt"], "the page's block is the console program's, byte for byte");

  // The transcript reads like the console session, answers included.
  const transcript = await page.textContent("#transcript");
  assert.match(transcript, /Latitude \(middle\)  : 48 0 0\n/);
  assert.match(transcript, /Pixel Coordinates for 48\.000000 \(48°0'0\.00"N\), 11\.000000 \(11°0'0\.00"E\):\n ->X: 500\n ->Y: 440\n/);
  assert.match(transcript, /Enter name of output file: map\.txt\n$/);
});

test("the cursor read-out and a marked position come from the dialogue's test loops", async () => {
  // The position under the cursor is the console's answer for that pixel
  // in the pixel-to-geo test loop.
  const answers = [...Object.values(typed), ...scan.nodes.flatMap((n) => [String(n.x), String(n.y)])].join("\n");
  const console_answer = (x, y) => {
    const run = run_native("conecal", `${answers}\nE\n${x}\n${y}\nE\nmap.txt\n`);
    const text = Buffer.from(run.stdout).toString("latin1");
    return /Position is (.*):\n/.exec(text)[1].replaceAll("\u00a1", "°");
  };
  for (const [x, y] of [[500, 440], [150, 700], [733, 251]]) {
    const at = await screen_point(page, x, y);
    await page.mouse.move(at.x, at.y);
    await page.waitForFunction((text) => document.getElementById("cursor-pixel").textContent === text, `X ${x}  Y ${y}`);
    await page.waitForFunction((text) => document.getElementById("cursor-geo").textContent === text, console_answer(x, y));
  }

  // A typed position is marked on its pixel: the scan's own (47.5, 10.5)
  // lies at the model pixel scan_pixel(47.5, 10.5), which the program
  // rounds to the nearest whole pixel.
  await page.fill("#mark-lat", "47 30");
  await page.fill("#mark-lon", "10,5");
  await page.click("#mark");
  await page.waitForFunction(() => /puts it at/.test(document.getElementById("mark-status").textContent));
  const expected = scan_pixel(47.5, 10.5);
  assert.equal(await page.textContent("#mark-status"),
    `conecal puts it at X = ${Math.floor(expected.x + 0.5)}, Y = ${Math.floor(expected.y + 0.5)}.`);
  await page.fill("#mark-lat", "47 61");
  await page.click("#mark");
  await page.waitForFunction(() => /refused the latitude/.test(document.getElementById("mark-status").textContent));
});

// The run of pixels that pass `wanted` along a column (x fixed) or a row
// (y fixed) of a screenshot, within `reach` of `near`: its first and last
// pixel and its centre, in screen pixels (a pixel k spans k to k + 1).
function run_of(image, fixed, along_y, near, reach, wanted) {
  const hits = [];
  for (let k = Math.floor(near - reach); k <= Math.ceil(near + reach); ++k) {
    const x = along_y ? fixed : k, y = along_y ? k : fixed;
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
    const at = (y * image.width + x) * 4;
    if (wanted(image.data[at], image.data[at + 1], image.data[at + 2])) hits.push(k);
  }
  if (hits.length === 0) return null;
  return { start: hits[0], end: hits[hits.length - 1] + 1, centre: hits.reduce((a, b) => a + b, 0) / hits.length + 0.5 };
}

const screenshot_pixels = async (clip) => png_pixels(await page.screenshot({ clip }));

// At one screen pixel per image pixel the centre of the drawn line lies
// within one screen pixel of the centre of the scan's line. Zoomed in, the
// scan's line is a band of whole image pixels (the model's line lies
// anywhere within the pixel it rounds to), and the drawn line's centre lies
// within that band, give or take one screen pixel.
test("the graticule drawn over the scan passes within one screen pixel of the scan's own lines", async (t) => {
  await page.fill("#step", "0.5");
  await page.click("#redraw");
  await page.waitForFunction(() => document.querySelectorAll("#overlay-graticule polyline").length >= 8);
  await page.uncheck("#show-markers");
  await page.uncheck("#show-labels");
  const view_box = await page.$eval("#view", (v) => {
    const b = v.getBoundingClientRect();
    return { x: b.left, y: b.top, width: b.width, height: b.height - 40 };
  });
  for (const zoom_keys of [["1"], ["+", "+"]]) {
    await page.focus("#view");
    for (const key of zoom_keys) await page.keyboard.press(key);
    await page.uncheck("#show-graticule");
    await page.waitForTimeout(150);
    const plain = await screenshot_pixels(view_box);
    await page.check("#show-graticule");
    await page.waitForTimeout(150);
    const drawn = await screenshot_pixels(view_box);
    const { view } = await screen_point(page, 0, 0);
    const black = (r, g, b) => r < 90 && g < 90 && b < 90;
    const red = (r, g, b) => r > 120 && g < 90 && b < 90;
    let checked = 0, largest = 0;
    const measure = (lat, lon, across_y) => {
      // The scan's pixel of this position, and where the view shows it.
      const p = scan_pixel(lat, lon);
      const sx = view_box.x + (Math.floor(p.x + 0.5) + 0.5 - view.left) * view.zoom - view_box.x;
      const sy = view_box.y + (Math.floor(p.y + 0.5) + 0.5 - view.top) * view.zoom - view_box.y;
      if (sx < 5 || sy < 5 || sx >= plain.width - 5 || sy >= plain.height - 5) return;
      const fixed = Math.floor(across_y ? sx : sy), near = across_y ? sy : sx;
      const line = run_of(plain, fixed, across_y, near, 2 * view.zoom + 2, black);
      const graticule = run_of(drawn, fixed, across_y, near, 2 * view.zoom + 2, red);
      assert.ok(line !== null, `the scan's line at ${lat}, ${lon} is in the screenshot`);
      assert.ok(graticule !== null, `the graticule passes near ${lat}, ${lon}`);
      const distance = view.zoom === 1 ? Math.abs(line.centre - graticule.centre)
        : Math.max(0, line.start - graticule.centre, graticule.centre - line.end);
      largest = Math.max(largest, distance);
      assert.ok(distance <= 1, `at ${lat}, ${lon}: scan line ${JSON.stringify(line)}, graticule ${JSON.stringify(graticule)}`);
      ++checked;
    };
    // Across every parallel (in screen columns) and every meridian (in
    // screen rows), away from the crossings.
    for (const lat of scan_lines.parallels) for (let lon = 10.1; lon < 12; lon += 0.2) measure(lat, lon, true);
    for (const lon of scan_lines.meridians) for (let lat = 47.1; lat < 49; lat += 0.2) measure(lat, lon, false);
    t.diagnostic(`zoom ${view.zoom}: ${checked} places, largest distance ${largest.toFixed(2)} screen px`);
    assert.ok(checked >= 20, `${checked} places measured`);
  }
});

test("the page made no request beyond itself: no fonts, scripts or data from the network", () => {
  const outside = requests.filter((url) => !url.startsWith("file://") && !url.startsWith("data:") && !url.startsWith("blob:"));
  assert.deepEqual(outside, []);
  assert.deepEqual(errors, []);
});

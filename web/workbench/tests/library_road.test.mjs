// The page's function answers against the dialogue itself: after a conecal
// calibration on the synthetic scan, the position under the cursor for many
// random pixels is what conecal's pixel-to-geo loop prints, and many random
// typed positions (refused lines among them) are marked where its
// geo-to-pixel loop puts them, or refused where it rings the bell. Prints
// (does not assert) the time of a cursor read-out per move, of a typed
// value's check and of an overlay redraw, measured in the page.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { after, before, test } from "node:test";
import { launch, open_workbench, scan, scan_png, scratch_folder, screen_point, web_bin } from "./support.mjs";

const suite = await import(pathToFileURL(path.join(web_bin, "suite.mjs")).href);

let browser, page, folder;
before(async () => {
  folder = scratch_folder("road");
  fs.writeFileSync(path.join(folder, "sheet.png"), scan_png());
  browser = await launch();
  ({ page } = await open_workbench(browser.context));
});
after(async () => {
  await browser?.close();
  fs.rmSync(folder, { recursive: true, force: true });
});

const typed = ["47", "48", "49", "10", "11", "12"];
const answers = [...typed, ...scan.nodes.flatMap((n) => [String(n.x), String(n.y)])].map((l) => `${l}\n`).join("");

// A small seeded generator, so that a failure can be repeated.
function generator(seed) {
  let s = seed >>> 0;
  const next = () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return { next, pick: (n) => Math.floor(next() * n) };
}

// A typed angle near the sheet, in the notations users type, now and then
// one the entry refuses.
function typed_angle(random, centre) {
  const v = centre - 1.5 + 3 * random.next();
  const d = Math.floor(v), m = Math.floor((v - d) * 60), sec = ((v - d) * 60 - m) * 60;
  switch (random.pick(7)) {
    case 0: return v.toFixed(5);
    case 1: return `${d} ${m} ${sec.toFixed(2)}`;
    case 2: return `${d} ${m}`;
    case 3: return v.toFixed(3).replace(".", ",");
    case 4: return `${d} ${60 + random.pick(5)}`;   // minutes out of range
    case 5: return ["abc", "", "1e400", "x47", "200"][random.pick(5)];
    default: return `${d} ${m} ${(sec + 60).toFixed(1)}`;  // seconds out of range
  }
}

// What the dialogue prints for the pixel-to-geo loop, one answer a pixel.
async function dialogue_positions(pixels) {
  const stdin = answers + "E\n" + pixels.map((p) => `${p.x}\n${p.y}\n`).join("") + "E\nmap.txt\n";
  const out = Buffer.from((await suite.run("conecal", { stdin })).stdout).toString("latin1");
  return [...out.matchAll(/Position is (.*):\n/g)].map((m) => m[1].replaceAll("\u00a1", "°"));
}

// What the geo-to-pixel loop does with one typed pair: the pixel it prints,
// or which entry rang the bell.
async function dialogue_pixel(lat, lon) {
  const stdin = `${answers}${lat}\n${lon}\nE\nE\nE\nmap.txt\n`;
  const out = Buffer.from((await suite.run("conecal", { stdin })).stdout).toString("latin1");
  const loop = out.slice(out.indexOf("*** Test Coefficients: Geo -> Pixel ***"));
  if (loop.includes("\x07\nLatitude  : ")) return "refused the latitude";
  if (loop.includes("\x07Longitude : ")) return "refused the longitude";
  const m = /X = (-?\d+)\nY = (-?\d+)\n/.exec(loop);
  return `puts it at X = ${m[1]}, Y = ${m[2]}.`;
}

// Moves the pointer over each pixel in the page and waits for the read-out;
// resolves to [{ text, ms }].
function read_out(pixels) {
  return page.evaluate(async (pixels) => {
    const view = document.getElementById("view");
    const geo = document.getElementById("cursor-geo");
    const box = view.getBoundingClientRect();
    const left = Number(view.dataset.left), top = Number(view.dataset.top), zoom = Number(view.dataset.zoom);
    const channel = new MessageChannel();
    const pause = () => new Promise((resolve) => { channel.port1.onmessage = resolve; channel.port2.postMessage(0); });
    const out = [];
    for (const p of pixels) {
      const before = geo.textContent;
      const started = performance.now();
      view.dispatchEvent(new PointerEvent("pointermove", {
        clientX: box.left + (p.x + 0.5 - left) * zoom, clientY: box.top + (p.y + 0.5 - top) * zoom,
        bubbles: true, pointerId: 1, pointerType: "mouse", isPrimary: true,
      }));
      while (geo.textContent === before || geo.textContent === "") await pause();
      out.push({ text: geo.textContent, ms: performance.now() - started });
    }
    return out;
  }, pixels);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const figure = (values) => `median ${median(values).toFixed(2)} ms, max ${Math.max(...values).toFixed(2)} ms`;

test("the page answers as the dialogue prints: cursor read-out, typed positions; with the figures", { timeout: Number(process.env.VELORIN_ROAD_TIMEOUT ?? 300000) }, async (t) => {
  await page.setInputFiles("#scan-file", path.join(folder, "sheet.png"));
  await page.waitForFunction(() => /1000 × 800 pixels/.test(document.getElementById("scan-info").textContent));
  const labels = ["Latitude (bottom row)", "Latitude (middle row)", "Latitude (top row)",
    "Longitude (left column)", "Longitude (middle column)", "Longitude (right column)"];
  for (const [i, label] of labels.entries()) await page.getByLabel(label, { exact: true }).fill(typed[i]);
  await page.waitForFunction(() => document.querySelectorAll("#grid-fields .reading.accepted").length === 6);
  await page.focus("#view");
  await page.keyboard.press("1");
  for (const node of scan.nodes) {
    const at = await screen_point(page, node.x, node.y);
    await page.mouse.click(at.x, at.y);
  }
  await page.click("#calibrate");
  await page.waitForFunction(() => /wrote map\.txt/.test(document.getElementById("calibrate-status").textContent));

  // Random pixels over the part of the scan in view, each new.
  const view = await page.evaluate(() => {
    const element = document.getElementById("view");
    const box = element.getBoundingClientRect();
    const left = Number(element.dataset.left), top = Number(element.dataset.top), zoom = Number(element.dataset.zoom);
    return { x0: Math.max(0, Math.ceil(left)), y0: Math.max(0, Math.ceil(top)),
      x1: Math.min(1000, Math.floor(left + box.width / zoom)), y1: Math.min(800, Math.floor(top + (box.height - 60) / zoom)) };
  });
  const random = generator(26);
  const seen = new Set();
  const pixels = [];
  while (pixels.length < 200) {
    const x = view.x0 + 2 + random.pick(view.x1 - view.x0 - 4), y = view.y0 + 2 + random.pick(view.y1 - view.y0 - 4);
    const key = `${x},${y}`;
    if (seen.has(key)) continue;
    seen.add(key);
    pixels.push({ x, y });
  }
  // The page evaluates the block file (11 significant digits, what Velorin
  // reads); the dialogue's loop its coefficients before they were written.
  // The two agree to the printed digit but where a value lies on the edge
  // of the sixth decimal.
  const shown = await read_out(pixels);
  const printed = await dialogue_positions(pixels);
  assert.equal(printed.length, pixels.length);
  const decimals = (text) => /^(-?[\d.]+) \(.*\), (-?[\d.]+) \(/.exec(text).slice(1, 3).map(Number);
  let identical = 0;
  shown.forEach((s, i) => {
    if (s.text === printed[i]) {
      identical++;
      return;
    }
    const [a, b] = [decimals(s.text), decimals(printed[i])];
    assert.ok(Math.abs(a[0] - b[0]) <= 1.01e-6 && Math.abs(a[1] - b[1]) <= 1.01e-6,
      `pixel ${pixels[i].x}, ${pixels[i].y}: page ${s.text}, dialogue ${printed[i]}`);
  });
  assert.ok(identical >= 0.9 * pixels.length, `${identical} of ${pixels.length} identical`);
  t.diagnostic(`read-out: ${identical} of ${pixels.length} identical to the dialogue's text, the rest one unit of the sixth decimal apart`);

  // Typed positions through the mark form, against the geo-to-pixel loop.
  const marks = [];
  for (let i = 0; i < 60; ++i) {
    const lat = typed_angle(random, 48), lon = typed_angle(random, 11);
    await page.fill("#mark-lat", lat);
    await page.fill("#mark-lon", lon);
    const ms = await page.evaluate(() => {
      const status = document.getElementById("mark-status");
      status.textContent = "";
      const started = performance.now();
      document.getElementById("mark").click();
      return new Promise((resolve) => {
        const look = () => (status.textContent && status.textContent !== "Asking…" ? resolve(performance.now() - started) : setTimeout(look, 0));
        look();
      });
    });
    const said = await page.textContent("#mark-status");
    const expected = await dialogue_pixel(lat, lon);
    assert.ok(said.startsWith(`conecal ${expected.replace(/\.$/, "")}`), `${lat} / ${lon}: ${said} (dialogue: ${expected})`);
    marks.push(ms);
  }

  // Overlay redraws (blockview runs in either road).
  const redraws = [];
  for (let i = 0; i < 5; ++i) {
    redraws.push(await page.evaluate(() => {
      const status = document.getElementById("overlay-status");
      const started = performance.now();
      document.getElementById("redraw").click();
      return new Promise((resolve) => {
        const look = () => (status.textContent && !/Drawing/.test(status.textContent)
          ? resolve(performance.now() - started) : setTimeout(look, 0));
        setTimeout(look, 0);
      });
    }));
  }

  t.diagnostic(`cursor read-out per move (${pixels.length} moves): ${figure(shown.map((s) => s.ms))}`);
  t.diagnostic(`typed position checked and placed (${marks.length}): ${figure(marks)}`);
  t.diagnostic(`overlay redraw (${redraws.length}): ${figure(redraws)}`);
});

test("at 1440 x 900 and 1280 x 720: the round-trip legend in view and the fitted scan clear of it, the grid's interval drawn; screenshots", async (t) => {
  // The grid was typed a degree apart: the overlay is drawn at 1 degree.
  assert.equal(await page.getAttribute("#step", "placeholder"), "1");
  await page.check("#show-round-trip");
  await page.waitForSelector("#overlay-legend");
  // Kept in VELORIN_SCREENSHOTS=DIR when given, to be looked at.
  const shots = process.env.VELORIN_SCREENSHOTS ?? folder;
  fs.mkdirSync(shots, { recursive: true });
  for (const [width, height] of [[1440, 900], [1280, 720]]) {
    await page.setViewportSize({ width, height });
    await page.focus("#view");
    await page.keyboard.press("0");  // the whole scan in view
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const [legend, view] = await page.evaluate(() => ["overlay-legend", "view"].map((id) => {
      const box = document.getElementById(id).getBoundingClientRect();
      return { left: box.left, top: box.top, right: box.right, bottom: box.bottom };
    }));
    assert.ok(legend.right > legend.left && legend.left >= view.left && legend.top >= view.top &&
      legend.right <= view.right && legend.bottom <= view.bottom,
      `${width} x ${height}: legend ${JSON.stringify(legend)} within the view ${JSON.stringify(view)}`);
    // The fitted scan (1000 x 800) lies beside or above the legend, not under it.
    const [first, last] = [await screen_point(page, -0.5, -0.5), await screen_point(page, 999.5, 799.5)];
    assert.ok(first.x >= view.left && first.y >= view.top && (last.x <= legend.left || last.y <= legend.top),
      `${width} x ${height}: scan from ${first.x}, ${first.y} to ${last.x}, ${last.y}, legend ${JSON.stringify(legend)}`);
    // With the nine points placed, "Calibrate" is in reach wherever the
    // panel is scrolled: its own button in view, or the copy at the foot.
    for (const where of ["top", "bottom"]) {
      await page.$eval("#side", (side, where) => { side.scrollTop = where === "top" ? 0 : side.scrollHeight; }, where);
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      const reach = await page.evaluate(() => ["calibrate", "calibrate-here"].some((id) => {
        const button = document.getElementById(id);
        const box = button.getBoundingClientRect();
        return button.offsetParent !== null && box.top >= 0 && box.bottom <= innerHeight;
      }));
      assert.ok(reach, `${width} x ${height}, panel scrolled to the ${where}: Calibrate in reach`);
    }
    const file = path.join(shots, `workbench-${width}x${height}.png`);
    await page.screenshot({ path: file });
    if (process.env.VELORIN_SCREENSHOTS) t.diagnostic(`screenshot: ${file}`);
  }
});

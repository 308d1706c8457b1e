// The other calibrators, each the way its dialogue asks (the rectangle and
// three corners, three free points, a pixel grid with a position per node),
// the block compared byte for byte with the console program's for the saved
// answer file; refused values with their reasons; markers moved, nudged,
// deleted and typed; a session saved and opened again; a scan dropped on
// the view.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { downloaded, launch, open_workbench, run_native, scan_png, scratch_folder, screen_point } from "./support.mjs";

let browser, folder, scan_file;

before(async () => {
  folder = scratch_folder("methods");
  scan_file = path.join(folder, "sheet.png");
  fs.writeFileSync(scan_file, scan_png());
  browser = await launch();
});

after(async () => {
  await browser?.close();
  fs.rmSync(folder, { recursive: true, force: true });
});

async function page_with_scan(method) {
  const opened = await open_workbench(browser.context);
  await opened.page.setInputFiles("#scan-file", scan_file);
  await opened.page.waitForFunction(() => /1000 × 800 pixels/.test(document.getElementById("scan-info").textContent));
  await opened.page.selectOption("#method", method);
  return opened;
}

async function click_pixel(page, x, y) {
  const at = await screen_point(page, x, y);
  await page.mouse.click(at.x, at.y);
}

const pixel_table = (page) => page.$$eval("#point-table tbody tr", (rows) =>
  rows.map((row) => [...row.querySelectorAll(".pixel-cell input")].map((input) => input.value).join(",")));

// Each case: the fields typed (label -> text), the pixels clicked in
// order, and the answer file the program must get: the values and pixels in
// the order of its prompts, E for each test loop, the file name.
const cases = [
  {
    method: "rectcal",
    fields: { "Latitude (bottom)": "47", "Latitude (top)": "49", "Longitude (left)": "10", "Longitude (right)": "12" },
    clicks: [[150, 700], [850, 700], [190, 140]],
    answers: ["47", "49", "10", "12", "150", "700", "850", "700", "190", "140"],
  },
  {
    method: "rectfree",
    fields: {
      "Point 0 Latitude": "47", "Point 0 Longitude": "10",
      "Point 1 Latitude": "47", "Point 1 Longitude": "12",
      "Point 2 Latitude": "49", "Point 2 Longitude": "11 0 0",
    },
    clicks: [[150, 700], [850, 700], [500, 160]],
    answers: ["47", "10", "150", "700", "47", "12", "850", "700", "49", "11 0 0", "500", "160"],
  },
  {
    // Node 0 sets the left column and the bottom row, nodes 1 and 2 the
    // other columns, nodes 3 and 6 the other rows (their clicks' other
    // coordinate is that of the row or column already set).
    method: "quadcal",
    fields: Object.fromEntries([0, 1, 2, 3, 4, 5, 6, 7, 8].flatMap((i) => [
      [`Point ${i} Latitude`, String(47 + Math.floor(i / 3))], [`Point ${i} Longitude`, String(10 + (i % 3))]])),
    clicks: [[150, 700], [500, 703], [850, 698], [152, 420], [149, 140]],
    answers: ["150", "500", "850", "700", "420", "140",
      ...[0, 1, 2, 3, 4, 5, 6, 7, 8].flatMap((i) => [String(47 + Math.floor(i / 3)), String(10 + (i % 3))])],
  },
];

for (const c of cases) {
  test(`${c.method}: the saved block is the console program's for the saved answer file`, async () => {
    const { page, errors } = await page_with_scan(c.method);
    await page.focus("#view");
    await page.keyboard.press("1");
    for (const [x, y] of c.clicks) await click_pixel(page, x, y);
    for (const [label, text] of Object.entries(c.fields)) await page.getByLabel(label, { exact: true }).fill(text);
    const count = Object.keys(c.fields).length;
    await page.waitForFunction((n) => document.querySelectorAll(".reading.accepted").length === n, count);
    await page.click("#calibrate");
    await page.waitForFunction(() => /wrote map\.txt/.test(document.getElementById("calibrate-status").textContent));
    const block = await downloaded(page, "#save-block");
    const answers = await downloaded(page, "#save-answers");
    assert.equal(Buffer.from(answers.bytes).toString("utf8"), [...c.answers, "E", "E", "map.txt"].map((l) => `${l}\n`).join(""));
    const native = run_native(c.method, answers.bytes);
    assert.equal(native.status, 0);
    assert.deepEqual(block.bytes, native.files["map.txt"]);
    assert.deepEqual(errors, []);
    await page.close();
  });
}

test("a value the program refuses is refused at once, with the reason; an accepted one shows how it reads", async () => {
  const { page } = await page_with_scan("rectcal");
  const top = page.getByLabel("Latitude (top)", { exact: true });
  const table = [
    ["47 61", "Refused: minutes must be at least 0 and below 60"],
    ["95", "Refused: out of range: a latitude lies from -90 to 90 (south negative)"],
    ["47 30 60", "Refused: seconds must be at least 0 and below 60"],
    ["north", "Refused: not an angle the programs read: type degrees, minutes and seconds separated by blanks (47 30 0, 47 30, 47.5, 47,5)"],
    ["47,30", "reads as 47.300000 (47°18'0.00\"N)"],
    ["-0 30", "reads as 0.500000 (0°30'0.00\"N)"],
    ["E", "reads as 0.000000 (0°0'0.00\"N) (E is the exit answer: here the program takes it as 0)"],
    ["49", "reads as 49.000000 (49°0'0.00\"N)"],
  ];
  for (const [text, shown] of table) {
    await top.fill(text);
    await page.waitForFunction(([expected]) =>
      document.querySelectorAll("#grid-fields .reading")[1].textContent === expected, [shown]);
    assert.equal(await top.getAttribute("aria-invalid"), shown.startsWith("Refused") ? "true" : null);
  }
  // A refused value stops the calibration, with a word on what is wrong.
  await top.fill("47 61");
  await page.waitForFunction(() => /Refused/.test(document.querySelectorAll("#grid-fields .reading")[1].textContent));
  await page.click("#calibrate");
  await page.waitForFunction(() => /^Not yet: /.test(document.getElementById("calibrate-status").textContent));
  assert.match(await page.textContent("#calibrate-status"), /missing: latitude \(bottom\), .*point 0 \(bottom-left\).*; refused or still being checked: latitude \(top\)/);
  await page.close();
});

test("markers: dragged, nudged with the arrow keys, deleted, placed again, typed", async () => {
  const { page } = await page_with_scan("rectcal");
  await page.focus("#view");
  await page.keyboard.press("1");
  for (const [x, y] of [[150, 700], [850, 700], [190, 140]]) await click_pixel(page, x, y);
  assert.deepEqual(await pixel_table(page), ["150,700", "850,700", "190,140"]);

  // Drag marker 2 by (+10, +10) pixels (zoom 1).
  const from = await screen_point(page, 190, 140);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + 5, from.y + 5, { steps: 3 });
  await page.mouse.move(from.x + 10, from.y + 10, { steps: 3 });
  await page.mouse.up();
  assert.deepEqual(await pixel_table(page), ["150,700", "850,700", "200,150"]);

  // It is selected now: the arrow keys move it one pixel, Shift ten.
  await page.focus("#view");
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("ArrowUp");
  await page.keyboard.press("Shift+ArrowLeft");
  assert.deepEqual(await pixel_table(page), ["150,700", "850,700", "192,149"]);

  // [ and ] go through the points; Delete forgets the selected one, and
  // the next click places it again.
  await page.keyboard.press("[");
  await page.keyboard.press("Delete");
  assert.deepEqual(await pixel_table(page), ["150,700", ",", "192,149"]);
  assert.equal(await page.textContent("#point-hint"), "Click point 1 (bottom-right) on the scan.");
  await click_pixel(page, 850, 700);
  assert.deepEqual(await pixel_table(page), ["150,700", "850,700", "192,149"]);

  // Enter places at the centre of the view: delete point 0 and place it so.
  await page.getByRole("button", { name: "Delete point 0" }).click();
  await page.focus("#view");
  await page.keyboard.press("Enter");
  const centre = await page.$eval("#view", (v) => {
    const b = v.getBoundingClientRect();
    return { x: Math.floor(Number(v.dataset.left) + b.width / 2 / Number(v.dataset.zoom)), y: Math.floor(Number(v.dataset.top) + b.height / 2 / Number(v.dataset.zoom)) };
  });
  assert.deepEqual(await pixel_table(page), [`${centre.x},${centre.y}`, "850,700", "192,149"]);

  // A typed pixel is what the program reads from the line.
  const x0 = page.getByLabel("Point 0 X", { exact: true });
  await x0.fill("150.9");
  await x0.press("Enter");
  await page.waitForFunction(() => document.querySelector("#point-table tbody tr .pixel-cell input").value === "150");
  await page.getByLabel("Point 0 Y", { exact: true }).fill("-1");
  await page.getByLabel("Point 0 Y", { exact: true }).press("Enter");
  await page.waitForFunction(() => /Refused: -1 is not taken as a pixel/.test(document.querySelector("#point-table tbody tr").textContent));
  await page.close();
});

test("a session file reopens the work: the same block after opening it and its scan", async () => {
  const first = await page_with_scan("rectfree");
  let page = first.page;
  await page.focus("#view");
  await page.keyboard.press("1");
  for (const [x, y] of [[150, 700], [850, 700], [500, 160]]) await click_pixel(page, x, y);
  const fields = { "Point 0 Latitude": "47", "Point 0 Longitude": "10", "Point 1 Latitude": "47",
    "Point 1 Longitude": "12", "Point 2 Latitude": "49", "Point 2 Longitude": "11" };
  for (const [label, text] of Object.entries(fields)) await page.getByLabel(label, { exact: true }).fill(text);
  await page.fill("#file-name", "lake.txt");
  await page.waitForFunction(() => document.querySelectorAll(".reading.accepted").length === 6);
  await page.click("#calibrate");
  await page.waitForFunction(() => /wrote lake\.txt/.test(document.getElementById("calibrate-status").textContent));
  const block = await downloaded(page, "#save-block");
  const session = await downloaded(page, "#save-session");
  assert.equal(session.name, "lake.velorin-session.json");
  await page.close();

  ({ page } = await open_workbench(browser.context));
  const session_file = path.join(folder, session.name);
  fs.writeFileSync(session_file, session.bytes);
  await page.setInputFiles("#session-file", session_file);
  await page.waitForFunction(() => /now open its scan, sheet\.png \(1000 × 800 pixels\)/.test(document.getElementById("scan-info").textContent));
  assert.equal(await page.inputValue("#method"), "rectfree");
  assert.equal(await page.inputValue("#file-name"), "lake.txt");
  // The scan, dropped on the view this time.
  const dropped = await page.evaluateHandle(async (b64) => {
    const bytes = Uint8Array.from(atob(b64), (ch) => ch.charCodeAt(0));
    const transfer = new DataTransfer();
    transfer.items.add(new File([bytes], "sheet.png", { type: "image/png" }));
    return transfer;
  }, fs.readFileSync(scan_file).toString("base64"));
  await page.dispatchEvent("#view", "drop", { dataTransfer: dropped });
  await page.waitForFunction(() => /^sheet\.png: 1000 × 800 pixels\.$/.test(document.getElementById("scan-info").textContent));
  assert.deepEqual(await pixel_table(page), ["150,700", "850,700", "500,160"]);
  await page.waitForFunction(() => document.querySelectorAll(".reading.accepted").length === 6);
  await page.click("#calibrate");
  await page.waitForFunction(() => /wrote lake\.txt/.test(document.getElementById("calibrate-status").textContent));
  assert.deepEqual((await downloaded(page, "#save-block")).bytes, block.bytes);
  await page.close();
});

test("a calibration the program cannot make shows its failure in plain words", async () => {
  const { page } = await page_with_scan("rectcal");
  await page.focus("#view");
  for (const [x, y] of [[150, 700], [850, 700], [190, 140]]) await click_pixel(page, x, y);
  // Left and right longitude equal: the rectangle has no width.
  for (const [label, text] of [["Latitude (bottom)", "47"], ["Latitude (top)", "49"], ["Longitude (left)", "10"], ["Longitude (right)", "10"]]) {
    await page.getByLabel(label, { exact: true }).fill(text);
  }
  await page.waitForFunction(() => document.querySelectorAll(".reading.accepted").length === 4);
  await page.click("#calibrate");
  await page.waitForFunction(() => /stopped/.test(document.getElementById("calibrate-status").textContent));
  assert.equal(await page.textContent("#calibrate-status"),
    "rectcal stopped with “Equations have no solution, perhaps illegal parameters?”: the calibration data do not " +
    "define a map, so no block was made. Usual causes: a rectangle without width or height: left and right " +
    "longitude, or bottom and top latitude, are equal.");
  assert.equal(await page.isDisabled("#save-block"), true);
  await page.close();
});

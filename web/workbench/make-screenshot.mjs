#!/usr/bin/env node
// Makes the README's picture of the workbench, docs/workbench-example.png:
// the synthetic scan of the tests calibrated with conecal, the graticule and
// the round-trip layer over it, the cursor's read-out in the status bar.
//
//   node web/workbench/make-screenshot.mjs [OUTPUT]
//
// Needs the web build (build/web/bin) and npm ci in web/workbench.
import fs from "node:fs";
import path from "node:path";
import { launch, open_workbench, scan, scan_png, scratch_folder, screen_point, source_root } from "./tests/support.mjs";

const output = process.argv[2] ?? path.join(source_root, "docs/workbench-example.png");
const folder = scratch_folder("screenshot");
const browser = await launch();
try {
  fs.writeFileSync(path.join(folder, "sheet.png"), scan_png());
  const { page } = await open_workbench(browser.context);
  await page.setViewportSize({ width: 1440, height: 900 });
  await page.setInputFiles("#scan-file", path.join(folder, "sheet.png"));
  await page.waitForFunction(() => /1000 × 800/.test(document.getElementById("scan-info").textContent));
  const values = ["47", "48", "49", "10", "11", "12"];
  const fields = ["lat-0", "lat-1", "lat-2", "lon-0", "lon-1", "lon-2"];
  for (let i = 0; i < 6; ++i) await page.fill(`#field-${fields[i]}`, values[i]);
  for (const node of scan.nodes) {
    const at = await screen_point(page, node.x, node.y);
    await page.mouse.click(at.x, at.y);
  }
  await page.waitForFunction(() => document.querySelectorAll("#grid-fields .reading.accepted").length === 6);
  await page.click("#calibrate");
  await page.waitForFunction(() => document.querySelectorAll("#overlay-graticule polyline").length > 0);
  await page.check("#show-round-trip");
  await page.$eval("#calibrate-heading", (heading) => heading.scrollIntoView());
  const at = await screen_point(page, 642, 305);
  await page.mouse.move(at.x, at.y);
  await page.waitForFunction(() => document.getElementById("cursor-geo").textContent !== "");
  await page.screenshot({ path: output });
  console.log(`make-screenshot.mjs: wrote ${output}`);
} finally {
  await browser.close();
  fs.rmSync(folder, { recursive: true, force: true });
}

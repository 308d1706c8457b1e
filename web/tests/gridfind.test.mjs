// gridfind in the library face against the native program: sheets drawn
// with PROJ by the native helper gridfind_test_sheet, which also writes
// the ink the native image reader makes of the scan (binary PGM); the
// library, given that ink, must write the point lines and the report the
// native gridfind writes for the image file, byte for byte, and give the
// program's messages for refused starts. Prints (does not assert) the
// library's time against the native program's on a large sheet.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import { pathToFileURL } from "node:url";

import { native_bin, web_bin } from "./support.mjs";

const sheet_helper = path.join(native_bin, "gridfind_test_sheet");
const gridfind = path.join(native_bin, "gridfind");

async function library() {
  const module = await import(pathToFileURL(path.join(web_bin, "library.mjs")).href);
  return module.open_library();
}

// Draws a sheet into a fresh folder; its folder, step and ink.
function drawn_sheet(kind) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), `velorin-gridfind-${kind}-`));
  const drawn = spawnSync(sheet_helper, [kind, folder], { encoding: "latin1" });
  assert.equal(drawn.status, 0, `${sheet_helper}: ${drawn.error ?? drawn.stderr}`);
  const pgm = fs.readFileSync(path.join(folder, "sheet.pgm"));
  const header = /^P5\n(\d+) (\d+)\n255\n/.exec(pgm.subarray(0, 64).toString("latin1"));
  assert.ok(header, "sheet.pgm: a binary PGM");
  const [width, height] = [Number(header[1]), Number(header[2])];
  const ink = pgm.subarray(header[0].length);
  assert.equal(ink.length, width * height);
  const image = fs.existsSync(path.join(folder, "sheet.png")) ? "sheet.png" : "sheet.jpg";
  return { folder, step: drawn.stdout.trim(), width, height, ink, image };
}

// The native program in the sheet's folder: status, standard output and
// error (one character a byte), seconds.
function native_run(sheet, args) {
  const t0 = performance.now();
  const done = spawnSync(gridfind, args, { cwd: sheet.folder, encoding: "latin1",
                                           maxBuffer: 1 << 28 });
  const wall = (performance.now() - t0) / 1000;
  return { status: done.status, stdout: done.stdout, stderr: done.stderr, wall };
}

const point_count = (points) => points.split("\n").filter((line) => /^\d/.test(line)).length;

test("gridfind: the library writes the program's bytes for the same image", async () => {
  const lib = await library();
  const sheet = drawn_sheet("small");
  try {
    const image = lib.ink_image(sheet.width, sheet.height);
    image.put_ink(0, sheet.ink);
    const starts = fs.readFileSync(path.join(sheet.folder, "starts.txt"), "latin1");
    const off_step = "48.04 9.06 507 279\n48.041 9.09 731 283\n48.02 9.06 503 502\n";
    const cases = [
      { args: ["--step", sheet.step, "--points", "starts.txt"], start: starts },
      { args: ["--step", sheet.step, "--points", "starts.txt", "--report", "json"], start: starts },
      { args: ["--step", sheet.step, "--points", "starts.txt", "--report", "csv"], start: starts },
      { args: ["--step", sheet.step, "--points", "starts.txt"], start: off_step },
      { args: ["--step", "0.2", "--points", "starts.txt"], start: starts },
      { args: ["--step", "-1", "--points", "starts.txt"], start: starts },
    ];
    let found = 0;
    for (const { args, start } of cases) {
      fs.writeFileSync(path.join(sheet.folder, "starts.txt"), start, "latin1");
      const native = native_run(sheet, [...args, sheet.image]);
      const ours = lib.gridfind(image, start, [...args, sheet.image]);
      const what = args.join(" ");
      assert.equal(ours.status, native.status, what);
      assert.equal(ours.error, native.stderr, what);
      assert.equal(args.includes("--report") ? ours.report : ours.points, native.stdout, what);
      if (ours.status === 0 && !args.includes("--report")) found = point_count(ours.points);
    }
    assert.equal(found, 16, "every crossing of the small sheet");
    image.free();
  } finally {
    fs.rmSync(sheet.folder, { recursive: true, force: true });
  }
});

test("gridfind: the library's time against the program's on a large sheet (printed)", async () => {
  const lib = await library();
  const sheet = drawn_sheet("large");
  try {
    const image = lib.ink_image(sheet.width, sheet.height);
    image.put_ink(0, sheet.ink);
    const start = fs.readFileSync(path.join(sheet.folder, "starts.txt"), "latin1");
    const args = ["--step", sheet.step, "--points", "starts.txt", sheet.image];
    const native = native_run(sheet, args);
    const t0 = performance.now();
    const ours = lib.gridfind(image, start, args);
    const library_seconds = (performance.now() - t0) / 1000;
    assert.equal(ours.status, native.status);
    assert.equal(ours.points, native.stdout);
    // The native run reads and decodes the JPEG as well; the library is
    // given the ink.
    console.log(`gridfind on ${sheet.width} x ${sheet.height} px, ` +
                `${point_count(ours.points)} crossings: ` +
                `native ${native.wall.toFixed(2)} s (JPEG read included), ` +
                `WebAssembly in Node ${library_seconds.toFixed(2)} s (the ink given)`);
    image.free();
  } finally {
    fs.rmSync(sheet.folder, { recursive: true, force: true });
  }
});

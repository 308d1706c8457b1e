#!/usr/bin/env node
// Puts the calibration workbench into the web build's folder, beside
// suite.mjs and the programs' modules:
//
//   BIN/index.html                  the page, loading its modules from BIN/workbench/
//   BIN/workbench/                  its modules, style sheet and the grid figure
//   BIN/workbench-standalone.html   the same page in one file, for opening from disk
//
//   node web/workbench/build.mjs BIN [FIGURE]
//
// FIGURE is the figure of the calibration grids (docs/calibration-grids.svg
// by default). A page opened from disk (file://) may neither import nor
// fetch the files beside it, so the standalone page carries everything: the
// style sheet inline; its main module inline, with every module it imports
// written into the import as a data: URL (modules import only each other,
// by relative names, so each name is replaced by the data: URL of that
// module, made the same way; a worker's module named by new URL likewise);
// and suite.mjs with every program's module and
// WebAssembly as base64 in a JSON element, which the engine bridge reads
// (engine.mjs), with the library face (library.mjs, velorin-library.mjs and
// .wasm) likewise, which the engine bridge and gridfind.mjs read. Every
// file is written whole or not at all.
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const page = path.join(here, "page");

function fail(message) {
  console.error(`build.mjs: ${message}`);
  process.exit(1);
}

function write_whole(file, data) {
  const temporary = `${file}.${process.pid}.tmp`;
  fs.writeFileSync(temporary, data);
  fs.renameSync(temporary, file);
}

// Replaces exactly one occurrence of `from` in `text`.
function replace_once(text, from, to, what) {
  const at = text.indexOf(from);
  if (at < 0 || text.indexOf(from, at + from.length) >= 0) fail(`index.html: expected one ${what}`);
  return text.slice(0, at) + to + text.slice(at + from.length);
}

const base64 = (data) => Buffer.from(data).toString("base64");

// A module's text with each relative import written as a data: URL.
function inlined_module(file, made, trail = []) {
  if (made.has(file)) return made.get(file);
  if (trail.includes(file)) fail(`import cycle: ${[...trail, file].map((f) => path.basename(f)).join(" -> ")}`);
  let text = fs.readFileSync(file, "utf8");
  text = text.replace(/(\bfrom\s*)"(\.\/[^"]+)"/g, (_, from, name) => {
    const dependency = inlined_module(path.join(path.dirname(file), name), made, [...trail, file]);
    return `${from}"data:text/javascript;base64,${base64(dependency)}"`;
  });
  // A worker's module, new URL("./name.mjs", import.meta.url), likewise.
  text = text.replace(/\bnew URL\("(\.\/[^"]+\.mjs)", import\.meta\.url\)/g, (_, name) => {
    const worker = inlined_module(path.join(path.dirname(file), name), made, [...trail, file]);
    return `new URL("data:text/javascript;base64,${base64(worker)}")`;
  });
  if (/\bfrom\s*"\.{1,2}\//.test(text)) fail(`${path.basename(file)}: a relative import that cannot be inlined`);
  made.set(file, text);
  return text;
}

async function main() {
  const [bin, figure_arg] = process.argv.slice(2);
  if (!bin) {
    console.error("usage: node build.mjs BIN [FIGURE]");
    process.exit(2);
  }
  const figure = figure_arg ?? path.join(here, "../../docs/calibration-grids.svg");
  const suite_file = path.join(bin, "suite.mjs");
  if (!fs.existsSync(suite_file)) fail(`${suite_file}: no engine here (build the web preset first)`);
  const { programs } = await import(pathToFileURL(suite_file).href);

  // The page served from the folder.
  const out = path.join(bin, "workbench");
  fs.mkdirSync(out, { recursive: true });
  const sources = fs.readdirSync(page).filter((name) => name !== "index.html").sort();
  for (const name of sources) write_whole(path.join(out, name), fs.readFileSync(path.join(page, name)));
  write_whole(path.join(out, "calibration-grids.svg"), fs.readFileSync(figure));
  const html = fs.readFileSync(path.join(page, "index.html"), "utf8");
  write_whole(path.join(bin, "index.html"), html);

  // The page in one file.
  const carried = { suite: base64(fs.readFileSync(suite_file)), programs: {} };
  for (const program of programs) {
    carried.programs[program] = {
      module: base64(fs.readFileSync(path.join(bin, `${program}.mjs`))),
      wasm: base64(fs.readFileSync(path.join(bin, `${program}.wasm`))),
    };
  }
  carried.library = Object.fromEntries([["face", "library.mjs"], ["module", "velorin-library.mjs"],
    ["wasm", "velorin-library.wasm"]].map(([key, name]) => {
    const file = path.join(bin, name);
    if (!fs.existsSync(file)) fail(`${file}: the library face is missing (build the web preset first)`);
    return [key, base64(fs.readFileSync(file))];
  }));
  const main_module = inlined_module(path.join(page, "main.mjs"), new Map());
  if (/<\/script/i.test(main_module)) fail("main.mjs: the text </script cannot stand inline");
  const css = fs.readFileSync(path.join(page, "workbench.css"), "utf8");
  let standalone = html;
  const start = /<!-- A page opened from disk[\s\S]*?<script id="start">[\s\S]*?<\/script>\n/;
  if (!start.test(standalone)) fail("index.html: the start script was not found");
  standalone = standalone.replace(start, () =>
    `<script type="application/json" id="velorin-engine">${JSON.stringify(carried)}</script>\n` +
    `<script type="module">\n${main_module}</script>\n`);
  standalone = replace_once(standalone, '<link rel="stylesheet" href="workbench/workbench.css">',
    `<style>\n${css}</style>`, "style sheet link");
  standalone = replace_once(standalone, 'src="workbench/calibration-grids.svg"',
    `src="data:image/svg+xml;base64,${base64(fs.readFileSync(figure))}"`, "grid figure");
  write_whole(path.join(bin, "workbench-standalone.html"), standalone);
  const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;
  console.log(`workbench: index.html, workbench/ (${sources.length + 1} files), ` +
    `workbench-standalone.html (${kib(Buffer.byteLength(standalone))}, programs: ${programs.join(" ")})`);
}

main().catch((error) => fail(error.stack || String(error)));

// What the workbench's browser tests share: where the builds are, Debian's
// chromium driven by playwright-core, the native programs run as a shell
// runs them (and timed), the page's memory and processor time as figures,
// a PNG writer, and the synthetic scans with a known graticule.
//
// Paths, each overridable from the environment:
//   VELORIN_WEB_BIN      the web build's bin/ (index.html, suite.mjs, modules)
//   VELORIN_NATIVE_BIN   the native programs (build/test/bin, else build/release/bin)
//   VELORIN_CHROMIUM     the browser (/usr/bin/chromium)
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath, pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

export const source_root = path.resolve(fileURLToPath(new URL("../../..", import.meta.url)));
const first_existing = (...candidates) => candidates.find((c) => fs.existsSync(c)) ?? candidates[0];
export const web_bin = process.env.VELORIN_WEB_BIN ?? path.join(source_root, "build/web/bin");
export const native_bin = process.env.VELORIN_NATIVE_BIN ??
  first_existing(path.join(source_root, "build/test/bin"), path.join(source_root, "build/release/bin"));
export const chromium_path = process.env.VELORIN_CHROMIUM ?? "/usr/bin/chromium";
export const standalone_url = pathToFileURL(path.join(web_bin, "index.html")).href;

export function scratch_folder(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `velorin-workbench-${prefix}-`));
}

// Debian's chromium, headless, with a fresh profile, nothing fetched or
// downloaded behind the page's back. Resolves to { browser, close }.
export async function launch() {
  const profile = scratch_folder("profile");
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromium_path,
    headless: true,
    viewport: { width: 1500, height: 950 },
    deviceScaleFactor: 1,
    acceptDownloads: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
      "--disable-sync", "--no-first-run"],
  });
  return {
    context,
    async close() {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A page of the workbench with its network log and its errors collected;
// resolves once the engine is ready.
export async function open_workbench(context, url = standalone_url) {
  const page = await context.newPage();
  const requests = [];
  const errors = [];
  page.on("request", (request) => requests.push(request.url()));
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(url);
  await page.waitForSelector("body[data-engine=ready]", { timeout: 60000 });
  return { page, requests, errors };
}

// The point table as the user reads it, scrolled through from top to
// bottom (the table builds only the rows in sight): each point's input
// values, in the order of the points.
export function point_rows(page) {
  return page.evaluate(async () => {
    const side = document.getElementById("side");
    const kept = side.scrollTop;
    const rows = new Map();
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const take = () => {
      for (const tr of document.querySelectorAll("#point-table tbody tr")) {
        rows.set(Number(tr.dataset.index), [...tr.querySelectorAll("input")].map((input) => input.value));
      }
    };
    side.scrollTop = 0;
    for (let last = -1; side.scrollTop !== last;) {
      await frame();
      take();
      last = side.scrollTop;
      side.scrollTop += side.clientHeight / 2;
    }
    side.scrollTop = kept;
    return [...rows.keys()].sort((a, b) => a - b).map((i) => rows.get(i));
  });
}

// The bytes of a download started by clicking `selector`.
export async function downloaded(page, selector) {
  const [download] = await Promise.all([page.waitForEvent("download"), page.click(selector)]);
  const file = await download.path();
  return { name: download.suggestedFilename(), bytes: new Uint8Array(fs.readFileSync(file)) };
}

// Runs a native program in a fresh folder with `stdin` and returns its
// status and the files it wrote.
export function run_native(program, stdin, args = []) {
  const folder = scratch_folder("native");
  try {
    const run = spawnSync(path.join(native_bin, program), args, { cwd: folder, input: stdin, timeout: 30000 });
    const files = {};
    for (const name of fs.readdirSync(folder)) files[name] = new Uint8Array(fs.readFileSync(path.join(folder, name)));
    return { status: run.status, stdout: run.stdout, files };
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// Runs a program with args in folder cwd and returns its status, standard
// error and processor time (cpu: user + system, s) and wall time (s), as
// bash's time reports them.
export function timed(program, args, cwd) {
  const run = spawnSync("bash", ["-c", 'TIMEFORMAT="%U %S %R"; time "$0" "$@"', program, ...args],
    { cwd, encoding: "utf8", timeout: 300000 });
  const [user, system, wall] = (run.stderr ?? "").trim().split("\n").at(-1).split(" ").map(Number);
  return { status: run.status, stderr: run.stderr, cpu: user + system, wall };
}

// --- the page's memory and processor time, as figures ---

// Keeps every WebAssembly memory a page of the context makes, so that
// page_memory can read their sizes (the library's memory holds the
// finder's ink and work). Call before the pages open.
export async function watch_wasm_memories(context) {
  await context.addInitScript(() => {
    const memories = (window.velorin_test_wasm_memories = []);
    const keep = (instance) => {
      for (const value of Object.values(instance?.exports ?? {})) {  // the memory's export name is minified
        if (value instanceof WebAssembly.Memory && !memories.includes(value)) memories.push(value);
      }
      return instance;
    };
    const instantiate = WebAssembly.instantiate;
    WebAssembly.instantiate = async function (...args) {
      const result = await instantiate.apply(this, args);
      keep(result.instance ?? result);
      return result;
    };
    const streaming = WebAssembly.instantiateStreaming;
    if (streaming) {
      WebAssembly.instantiateStreaming = async function (...args) {
        const result = await streaming.apply(this, args);
        keep(result.instance);
        return result;
      };
    }
    WebAssembly.Instance = new Proxy(WebAssembly.Instance, { construct: (target, args) => keep(Reflect.construct(target, args)) });
  });
}

// The browser's processes: this process's descendants (playwright starts
// chromium as its child), each { pid, type, rss (bytes), cpu (s) }; empty
// where /proc cannot be read.
export function browser_processes() {
  const all = new Map();
  let names = [];
  try {
    names = fs.readdirSync("/proc").filter((name) => /^[0-9]+$/.test(name));
  } catch {
    return [];
  }
  for (const name of names) {
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const status = fs.readFileSync(`/proc/${name}/status`, "utf8");
      const cmdline = fs.readFileSync(`/proc/${name}/cmdline`, "utf8");
      all.set(Number(name), {
        pid: Number(name),
        parent: Number(fields[1]),
        cpu: (Number(fields[11]) + Number(fields[12])) / 100,  // utime + stime, in ticks of 1/100 s
        rss: Number(/VmRSS:\s+([0-9]+) kB/.exec(status)?.[1] ?? 0) * 1024,
        type: /--type=([a-z-]+)/.exec(cmdline)?.[1] ?? "browser",
      });
    } catch {
      // the process ended meanwhile
    }
  }
  const out = [], parents = [process.pid];
  while (parents.length > 0) {
    const parent = parents.pop();
    for (const p of all.values()) {
      if (p.parent === parent) {
        out.push(p);
        parents.push(p.pid);
      }
    }
  }
  return out;
}

// The processor time of the browser's renderers so far, in seconds.
export const renderer_cpu = () => browser_processes().filter((p) => p.type === "renderer").reduce((sum, p) => sum + p.cpu, 0);

// A page's memory now, once its garbage is collected, in bytes: js_heap the
// JavaScript heap in use (CDP's JSHeapUsedSize), wasm the WebAssembly
// memories' sizes (watch_wasm_memories), renderer the resident size of the
// largest renderer, all the sum of the resident sizes of all the
// browser's processes.
export async function page_memory(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("HeapProfiler.collectGarbage");
  await cdp.send("Performance.enable");
  const { metrics } = await cdp.send("Performance.getMetrics");
  await cdp.detach();
  const wasm = await page.evaluate(() => (window.velorin_test_wasm_memories ?? []).map((m) => m.buffer.byteLength));
  const processes = browser_processes();
  const renderers = processes.filter((p) => p.type === "renderer");
  return {
    js_heap: metrics.find((m) => m.name === "JSHeapUsedSize")?.value ?? 0,
    wasm: wasm.reduce((sum, size) => sum + size, 0),
    renderer: Math.max(0, ...renderers.map((p) => p.rss)),
    all: processes.reduce((sum, p) => sum + p.rss, 0),
  };
}

// Where the view shows image pixel (x, y): its centre, in page coordinates.
export async function screen_point(page, x, y) {
  const view = await page.evaluate(() => {
    const element = document.getElementById("view");
    const box = element.getBoundingClientRect();
    return { left: Number(element.dataset.left), top: Number(element.dataset.top), zoom: Number(element.dataset.zoom), x: box.left, y: box.top };
  });
  return { x: view.x + (x + 0.5 - view.left) * view.zoom, y: view.y + (y + 0.5 - view.top) * view.zoom, view };
}

// --- PNG ---

const crc_table = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(buffers) {
  let c = 0xffffffff;
  for (const b of buffers) for (let i = 0; i < b.length; ++i) c = crc_table[(c ^ b[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "latin1");
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32([head.subarray(4), data]), 0);
  return Buffer.concat([head, data, tail]);
}

// A PNG file: 8-bit grey (channels 1) or RGB (channels 3) pixels, rows
// given by row(y) -> Buffer of width * channels bytes.
export function png(width, height, channels, row) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = channels === 1 ? 0 : 2;
  const line = 1 + width * channels;
  const raw = Buffer.alloc(height * line);  // each row: filter type 0, then its bytes
  for (let y = 0; y < height; ++y) row(y).copy(raw, y * line + 1);
  const data = zlib.deflateSync(raw, { level: 6 });
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header), chunk("IDAT", data), chunk("IEND", Buffer.alloc(0)),
  ]);
}

// A PNG file's pixels as RGBA: { width, height, data } (8-bit RGB or RGBA,
// not interlaced, as chromium writes its screenshots).
export function png_pixels(bytes) {
  const buffer = Buffer.from(bytes);
  const width = buffer.readUInt32BE(16), height = buffer.readUInt32BE(20);
  const depth = buffer[24], type = buffer[25], interlace = buffer[28];
  if (depth !== 8 || (type !== 2 && type !== 6) || interlace !== 0) throw new Error("PNG form not read here");
  const channels = type === 6 ? 4 : 3;
  const idat = [];
  for (let at = 8; at < buffer.length;) {
    const length = buffer.readUInt32BE(at), kind = buffer.toString("latin1", at + 4, at + 8);
    if (kind === "IDAT") idat.push(buffer.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const rows = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? rows[y * stride + i - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + i] : 0;
      const c = i >= channels && y > 0 ? rows[(y - 1) * stride + i - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rows[y * stride + i] = (line[i] + predicted) & 0xff;
    }
  }
  const data = new Uint8Array(width * height * 4);
  for (let p = 0; p < width * height; ++p) {
    data[p * 4] = rows[p * channels];
    data[p * 4 + 1] = rows[p * channels + 1];
    data[p * 4 + 2] = rows[p * channels + 2];
    data[p * 4 + 3] = channels === 4 ? rows[p * channels + 3] : 255;
  }
  return { width, height, data };
}

// --- the synthetic scan ---
//
// A map of 1000 x 800 pixels whose graticule is known exactly: the pixel
// of (lat, lon) is the biquadratic that passes through nine whole-pixel
// grid points (lat 47, 48, 49; lon 10, 11, 12), written in Lagrange form
// (an independent form of the polynomial that conecal fits through the
// same nine points). Parallels curve and meridians converge northward, as
// on a cone projection sheet.
export const scan = {
  width: 1000,
  height: 800,
  lats: [47, 48, 49],
  lons: [10, 11, 12],
  // grid point 3r + c: row r (0 bottom), column c (0 left)
  nodes: [
    { x: 150, y: 700 }, { x: 500, y: 720 }, { x: 850, y: 700 },
    { x: 170, y: 420 }, { x: 500, y: 440 }, { x: 830, y: 420 },
    { x: 190, y: 140 }, { x: 500, y: 160 }, { x: 810, y: 140 },
  ],
};

// Lagrange basis of three nodes a, b, c at t.
function basis(t, [a, b, c]) {
  return [((t - b) * (t - c)) / ((a - b) * (a - c)), ((t - a) * (t - c)) / ((b - a) * (b - c)), ((t - a) * (t - b)) / ((c - a) * (c - b))];
}

// The model pixel (real numbers) of a position on the synthetic scan.
export function scan_pixel(lat, lon) {
  const lr = basis(lat, scan.lats), lc = basis(lon, scan.lons);
  let x = 0, y = 0;
  for (let r = 0; r < 3; ++r) {
    for (let c = 0; c < 3; ++c) {
      x += lr[r] * lc[c] * scan.nodes[3 * r + c].x;
      y += lr[r] * lc[c] * scan.nodes[3 * r + c].y;
    }
  }
  return { x, y };
}

// The lines drawn on the scan: parallels and meridians every half degree,
// from 46.75 to 49.25 and 9.75 to 12.25 degrees.
export const scan_lines = {
  parallels: [47, 47.5, 48, 48.5, 49],
  meridians: [10, 10.5, 11, 11.5, 12],
  lat_range: [46.75, 49.25],
  lon_range: [9.75, 12.25],
};

// The scan as PNG bytes: light paper, a faint "land" area, and the
// graticule lines one pixel wide in black, each line's pixels those that
// the model pixel falls in (a model pixel p is image pixel floor(p + 0.5)).
export function scan_png() {
  const { width, height } = scan;
  const pixels = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const land = (x - 420) ** 2 / 260 ** 2 + (y - 380) ** 2 / 200 ** 2 < 1 + 0.15 * Math.sin(x / 37) * Math.cos(y / 23);
      const at = (y * width + x) * 3;
      pixels[at] = land ? 236 : 222;
      pixels[at + 1] = land ? 228 : 236;
      pixels[at + 2] = land ? 205 : 246;
    }
  }
  const paint = (p) => {
    const x = Math.floor(p.x + 0.5), y = Math.floor(p.y + 0.5);
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    pixels.fill(0, (y * width + x) * 3, (y * width + x) * 3 + 3);
  };
  const samples = 4000;
  for (const lat of scan_lines.parallels) {
    const [a, b] = scan_lines.lon_range;
    for (let k = 0; k <= samples; ++k) paint(scan_pixel(lat, a + ((b - a) * k) / samples));
  }
  for (const lon of scan_lines.meridians) {
    const [a, b] = scan_lines.lat_range;
    for (let k = 0; k <= samples; ++k) paint(scan_pixel(a + ((b - a) * k) / samples, lon));
  }
  return png(width, height, 3, (y) => pixels.subarray(y * width * 3, (y + 1) * width * 3));
}

// A large grey scan, mostly paper, with a line every 500 pixels: for the
// benchmark of opening a scan of width x height pixels.
export function large_scan_png(width, height) {
  const lined = Buffer.alloc(width, 230);
  for (let x = 0; x < width; x += 500) lined[x] = 0;
  const full = Buffer.alloc(width, 0);
  return png(width, height, 1, (y) => (y % 500 === 0 ? full : lined));
}

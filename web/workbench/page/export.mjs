// What the user takes away: the block file exactly as the program wrote it,
// the answer file that reproduces it on the console, the session file, and,
// when the engine has blockexport, the files for GDAL and QGIS.

import { stem, base_name } from "./text.mjs";
import { point_count, point_pixel } from "./methods.mjs";

// Offers bytes (or text, as UTF-8) as a download named `name`.
export function download(name, data, type = "application/octet-stream") {
  const blob = data instanceof Blob ? data : new Blob([data], { type });
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.style.display = "none";
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// The name of the answer file for a block file: "map.txt" -> "map-answers.txt".
export const answers_name = (block_name) => `${stem(block_name)}-answers.txt`;

// blockexport's outputs: option, file name from the block's and the scan's
// names, and whether it needs the image itself (a VRT references it).
export function blockexport_kinds(result, image) {
  const base = stem(result.name);
  const image_base = image ? stem(image.name) : base;
  const world_ending = { png: "pgw", jpg: "jgw", jpeg: "jgw", tif: "tfw", tiff: "tfw" }[
    (image?.name ?? "").split(".").pop().toLowerCase()] ?? "wld";
  // A world file holds an affine map only: it is offered for three-value
  // blocks, whose C_X has three coefficients.
  const three_values = /C_X\s*:\s*\[[^\],]*,[^\],]*,[^\],]*\]/.test(result.block_text ?? "");
  return [
    ...(three_values ? [{ option: "--world", label: "World file and .prj", name: `${image_base}.${world_ending}` }] : []),
    { option: "--vrt", label: "GDAL VRT", name: `${image_base}.vrt`, needs_image: true },
    // QGIS looks for the points beside the raster, named after it whole.
    { option: "--points", label: "QGIS Georeferencer points", name: `${image ? base_name(image.name) : base}.points` },
    { option: "--gcps", label: "GCP list for gdal_translate", name: `${base}-gcps.txt` },
  ];
}

// The points a calibration was made with, as the program read them:
// [{ lat, lon, x, y }] (decimal degrees, the method's pixels), each placed
// point with an accepted position (lsqcal: as its point list gives it).
export function calibration_points(app, method) {
  const work = app.work[method];
  const verdicts = app.verdicts[method] ?? {};
  const value = (key) => {
    const v = verdicts[key];
    if (v?.accepted !== true) return undefined;
    return method === "lsqcal" ? Number(v.decimal) : v.value;
  };
  const out = [];
  for (let i = 0; i < point_count(method, work); ++i) {
    const pixel = point_pixel(method, work, i);
    if (!pixel) continue;
    let lat, lon;
    if (method === "conecal") [lat, lon] = [value(`lat:${Math.floor(i / 3)}`), value(`lon:${i % 3}`)];
    else if (method === "rectcal") [lat, lon] = [value(`lat:${i === 2 ? 1 : 0}`), value(`lon:${i === 1 ? 1 : 0}`)];
    else [lat, lon] = [value(`point:${i}:lat`), value(`point:${i}:lon`)];
    if (Number.isFinite(lat) && Number.isFinite(lon)) out.push({ lat, lon, x: pixel.x, y: pixel.y });
  }
  return out;
}

// The Georeferencer's points for the calibration's own points: blockexport's
// file with its grid lines replaced by one line per point (longitude,
// latitude, GDAL pixel and negated line: a pixel's centre is half a pixel
// in from its corner, where GDAL counts from).
export function calibration_points_text(exported, points) {
  const head = exported.split("\n").filter((line) => line.startsWith("#") || line.startsWith("mapX,"));
  const rows = points.map((p) => `${p.lon},${p.lat},${p.x + 0.5},${-(p.y + 0.5)},1,0,0,0`);
  return [...head, ...rows].join("\n") + "\n";
}

// Runs blockexport for one kind. Resolves to { files: { name: bytes } } with
// every file it wrote (a world file comes with its .prj), or { message }.
export async function run_blockexport(engine, result, image, kind) {
  const image_name = kind.needs_image && image?.file ? base_name(image.name) : null;
  // The block goes in under its own name unless that is the name of a file
  // written or of the image (a name typed for the block may be anything).
  const taken = new Set([kind.name, `${stem(kind.name)}.prj`, image_name]);
  const block_name = !taken.has(result.name) ? result.name : taken.has("block.txt") ? "block-1.txt" : "block.txt";
  const files = { [block_name]: result.block };
  const args = [kind.option];
  if (image_name !== null) {
    files[image_name] = new Uint8Array(await image.file.arrayBuffer());
    args.push("--image", image_name);
  } else {
    args.push("--size", `${image.width}x${image.height}`);
  }
  // The block's name comes after "--": a name is never an option.
  args.push("-o", kind.name, "--", block_name);
  const run = await engine.run("blockexport", { args, files });
  const written = Object.fromEntries(Object.entries(run.files).filter(([name]) => !(name in files)));
  if (run.status === 0 && Object.keys(written).length > 0) {
    // The Georeferencer's points are those the user calibrated with, to be
    // reviewed there, rather than blockexport's grid over the whole image.
    if (kind.option === "--points" && result.points?.length && written[kind.name]) {
      written[kind.name] = new TextEncoder().encode(
        calibration_points_text(new TextDecoder().decode(written[kind.name]), result.points));
    }
    return { files: written };
  }
  return { message: run.err.trim() || `blockexport ended with status ${run.status}` };
}

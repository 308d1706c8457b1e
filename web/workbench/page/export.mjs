// What the user takes away: the block file exactly as the program wrote it,
// the answer file that reproduces it on the console, the session file, and,
// when the engine has blockexport, the files for GDAL and QGIS.

import { stem, base_name } from "./text.mjs";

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
    { option: "--points", label: "QGIS Georeferencer points", name: `${image_base}.points` },
    { option: "--gcps", label: "GCP list for gdal_translate", name: `${base}-gcps.txt` },
  ];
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
  if (run.status === 0 && Object.keys(written).length > 0) return { files: written };
  return { message: run.err.trim() || `blockexport ended with status ${run.status}` };
}

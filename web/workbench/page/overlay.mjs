// The result on the scan: blockview draws the graticule that a block
// implies (and, for nine-value blocks, the round-trip layer with its
// legend) as an SVG in image pixels; its layers are laid over the view.

import { changed } from "./state.mjs";
import { byte_text } from "./text.mjs";

const layer_ids = ["round-trip", "graticule", "labels", "legend"];

// The name blockview writes the drawing to in the engine's folder: one that
// is not the block's.
export const overlay_name = (block_name) => (block_name === "overlay.svg" ? "overlay-1.svg" : "overlay.svg");

// Runs blockview on the block for the scan's size. Resolves to
// { svg (text) } or { message } when blockview refused.
export async function run_blockview(engine, block, name, width, height, step) {
  const args = ["--size", `${width}x${height}`];
  if (String(step).trim() !== "") args.push("--step", String(step).trim());
  // The drawing's own name is never the block's, and the block's name,
  // whatever the user typed, comes after "--": a name is never an option.
  const svg_name = overlay_name(name);
  args.push("-o", svg_name, "--", name);
  const result = await engine.run("blockview", { args, files: { [name]: block } });
  if (result.status === 0 && result.files[svg_name]) {
    return { svg: new TextDecoder().decode(result.files[svg_name]) };
  }
  return { message: (byte_text(result.stderr).trim() || `blockview ended with status ${result.status}`) };
}

// The interval of the calibration's grid in decimal degrees (as text), or
// null: the smallest spacing between the distinct latitudes and longitudes
// the method was given (conecal's rows and columns, rectcal's rectangle,
// quadcal's nodes), as the entry routine read them.
export function grid_interval(app, method) {
  if (!["conecal", "rectcal", "quadcal"].includes(method)) return null;
  const verdicts = app.verdicts[method] ?? {};
  const values = (pattern) => [...new Set(Object.entries(verdicts)
    .filter(([key, v]) => pattern.test(key) && v?.accepted === true && Number.isFinite(v.value))
    .map(([, v]) => v.value))].sort((a, b) => a - b);
  const spacings = [];
  for (const list of [values(/^(lat:\d|point:\d+:lat)$/), values(/^(lon:\d|point:\d+:lon)$/)]) {
    for (let i = 1; i < list.length; ++i) spacings.push(list[i] - list[i - 1]);
  }
  const smallest = Math.min(...spacings.filter((d) => d > 1e-9));
  if (!Number.isFinite(smallest) || smallest > 90) return null;
  return String(Number(smallest.toFixed(9)));
}

// Draws the overlay of app.result into the view's overlay layer.
export async function make_overlay(app) {
  const r = app.result;
  if (!r?.ok || !app.image) return;
  app.overlay.message = "Drawing the graticule…";
  changed(app, "overlay");
  // Without a step of the user's, the lines are drawn at the interval of
  // the grid the calibration was typed on, so that they fall on the scan's.
  const step = String(app.overlay.step).trim() !== "" ? app.overlay.step : grid_interval(app, r.method) ?? "";
  const made = await run_blockview(app.engine, r.block, r.name, app.image.width, app.image.height, step);
  if (app.result !== r) return;
  app.overlay.svg = made.svg ?? null;
  app.overlay.message = made.message ?? "";
  place_layers(app);
  changed(app, "overlay");
}

// Moves blockview's layers into the view's overlay element, shown or hidden
// as the user chose.
export function place_layers(app) {
  const layer = app.dom.overlay_layer;
  layer.replaceChildren();
  if (!app.overlay.svg) return;
  const document_svg = new DOMParser().parseFromString(app.overlay.svg, "image/svg+xml").documentElement;
  for (const id of layer_ids) {
    const group = document_svg.querySelector(`#${id}`);
    if (!group) continue;
    const copy = document.importNode(group, true);
    copy.id = `overlay-${id}`;
    layer.append(copy);
  }
  show_layers(app);
}

export function show_layers(app) {
  const layer = app.dom.overlay_layer;
  const set = (id, visible) => {
    const group = layer.querySelector(`#overlay-${id}`);
    if (group) group.style.display = visible ? "" : "none";
  };
  set("graticule", app.overlay.graticule);
  set("labels", app.overlay.graticule && app.overlay.labels);
  set("round-trip", app.overlay.round_trip);
  set("legend", app.overlay.round_trip);
}

// Whether the overlay has a round-trip layer (nine-value blocks).
export const has_round_trip = (app) => Boolean(app.dom.overlay_layer.querySelector("#overlay-round-trip"));

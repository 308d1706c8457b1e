// The scan on screen: decoding (off the page's thread, createImageBitmap),
// tiles and smaller copies for large scans, zoom and pan, the pixel under
// the cursor, and the layers above the image: the overlay from blockview
// (in image pixels) and the markers (in screen pixels).
//
// Pixels are the programs' pixels: X to the right, Y down, whole numbers;
// pixel (x, y) covers the image from x to x + 1 and from y to y + 1, and a
// marker or a model pixel is drawn at its centre (x + 0.5, y + 0.5), as
// blockview draws it. The view shows image point (u, v) at screen point
// ((u - left) * zoom, (v - top) * zoom).

import { changed } from "./state.mjs";

const tile_size = 2048;      // pixels: the largest bitmap drawn in one piece
const largest_zoom = 32;     // screen pixels per image pixel
const zoom_step = 1.5;       // one key press or wheel notch (a wheel notch is 100 units of deltaY)
const drag_threshold = 4;    // screen pixels a press may move and still be a click
const svg_ns = "http://www.w3.org/2000/svg";

// A copy of `source` at another size; browsers without the resize options
// of createImageBitmap draw it into a canvas.
async function resized_bitmap(source, width, height) {
  try {
    return await createImageBitmap(source, { resizeWidth: width, resizeHeight: height, resizeQuality: "medium" });
  } catch {
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext("2d");
    context.imageSmoothingQuality = "medium";
    context.drawImage(source, 0, 0, width, height);
    return createImageBitmap(canvas);
  }
}

// Tiles of one bitmap: [{ x, y, width, height, bitmap }] in its own pixels.
async function tiles_of(bitmap) {
  if (bitmap.width <= tile_size && bitmap.height <= tile_size) {
    return [{ x: 0, y: 0, width: bitmap.width, height: bitmap.height, bitmap }];
  }
  const tiles = [];
  for (let y = 0; y < bitmap.height; y += tile_size) {
    for (let x = 0; x < bitmap.width; x += tile_size) {
      const width = Math.min(tile_size, bitmap.width - x), height = Math.min(tile_size, bitmap.height - y);
      tiles.push({ x, y, width, height, bitmap: await createImageBitmap(bitmap, x, y, width, height) });
    }
  }
  return tiles;
}

// Decodes a scan (a File or Blob) into levels: level 0 at full size, each
// further level half the size of the one before, down to one tile.
// Resolves to { width, height, levels: [{ scale_x, scale_y, tiles }] }.
export async function decode_scan(file) {
  let full;
  try {
    full = await createImageBitmap(file, { imageOrientation: "none", colorSpaceConversion: "none" });
  } catch {
    full = await createImageBitmap(file);
  }
  const width = full.width, height = full.height;
  const levels = [];
  let level_width = width, level_height = height;
  let source = full;
  for (;;) {
    levels.push({ scale_x: width / level_width, scale_y: height / level_height, tiles: await tiles_of(source) });
    if (level_width <= tile_size && level_height <= tile_size) break;
    level_width = Math.max(1, Math.ceil(level_width / 2));
    level_height = Math.max(1, Math.ceil(level_height / 2));
    source = await resized_bitmap(full, level_width, level_height);
  }
  if (levels[0].tiles[0].bitmap !== full) full.close();
  return { width, height, levels };
}

export function close_scan(image) {
  for (const level of image?.levels ?? []) {
    for (const tile of level.tiles) tile.bitmap.close();
  }
}

// The view's size in CSS pixels.
function view_size(app) {
  const box = app.dom.view.getBoundingClientRect();
  return { width: Math.max(1, box.width), height: Math.max(1, box.height) };
}

function smallest_zoom(app) {
  return Math.min(1, fit_zoom(app) / 2);
}

// Screen pixels left free around the fitted scan on every side: blockview
// writes the graticule's labels in a margin outside the map.
const label_room = 64;

function fit_zoom(app) {
  return fitting(app).zoom;
}

// The zoom that fits the scan, with the room it leaves for graticule labels,
// and the rectangle of the view it is fitted into (screen pixels): the whole
// view, or, while the round-trip legend is shown in the view's bottom-right
// corner, the view beside or above the legend, whichever shows the scan
// larger, so that the fitted scan is never under the legend.
function fitting(app) {
  const { width, height } = view_size(app);
  const whole = { x: 0, y: 0, width, height };
  if (!app.image) return { zoom: 1, area: whole };
  const room = (size) => Math.max(size * 0.5, size - 2 * label_room);
  const zoom_in = (area) => Math.min(room(area.width) / app.image.width, room(area.height) / app.image.height);
  const legend = legend_size(app);
  const areas = legend
    ? [{ x: 0, y: 0, width: width - legend.width - legend_gap, height },
      { x: 0, y: 0, width, height: height - status_bar - legend.height - legend_gap }].filter((a) => a.width > 0 && a.height > 0)
    : [];
  let best = { zoom: zoom_in(whole), area: whole };
  if (areas.length) {
    best = { zoom: -1 };
    for (const area of areas) {
      const zoom = zoom_in(area);
      if (zoom > best.zoom) best = { zoom, area };
    }
  }
  return best;
}

// The view as drawn: at zoom 1 and above the image's origin falls on a
// whole screen pixel, so that image pixels fall on screen pixels. app.view
// itself keeps the exact values, so that rounding never accumulates.
export function displayed(app) {
  const { left, top, zoom } = app.view;
  if (zoom < 1) return { left, top, zoom };
  return { left: Math.round(left * zoom) / zoom, top: Math.round(top * zoom) / zoom, zoom };
}

export function fit(app) {
  if (!app.image) return;
  const { zoom, area } = fitting(app);
  app.view = {
    zoom,
    left: app.image.width / 2 - (area.x + area.width / 2) / zoom,
    top: app.image.height / 2 - (area.y + area.height / 2) / zoom,
    fitted: true,
  };
  changed(app, "view");
}

// Sets the zoom, keeping the image point under screen point (sx, sy) in place.
export function zoom_to(app, zoom, sx, sy) {
  const v = app.view;
  zoom = Math.min(largest_zoom, Math.max(smallest_zoom(app), zoom));
  const u = v.left + sx / v.zoom, w = v.top + sy / v.zoom;
  app.view = { zoom, left: u - sx / zoom, top: w - sy / zoom };
  changed(app, "view");
}

function zoom_by(app, factor, sx, sy) {
  zoom_to(app, app.view.zoom * factor, sx, sy);
}

export function pan_by(app, dx, dy) {
  app.view.fitted = false;
  app.view.left -= dx / app.view.zoom;
  app.view.top -= dy / app.view.zoom;
  changed(app, "view");
}

// Brings pixel (x, y) to the middle of the view.
export function centre_on(app, x, y) {
  const { width, height } = view_size(app);
  app.view.fitted = false;
  app.view.left = x + 0.5 - width / 2 / app.view.zoom;
  app.view.top = y + 0.5 - height / 2 / app.view.zoom;
  changed(app, "view");
}

// The pixel under screen point (sx, sy): whole numbers, as the programs read
// them; null outside the image.
export function pixel_at(app, sx, sy) {
  if (!app.image) return null;
  const { left, top, zoom } = displayed(app);
  const x = Math.floor(left + sx / zoom);
  const y = Math.floor(top + sy / zoom);
  if (x < 0 || y < 0 || x >= app.image.width || y >= app.image.height) return null;
  return { x, y };
}

export function screen_of(app, x, y) {
  const { left, top, zoom } = displayed(app);
  return { sx: (x + 0.5 - left) * zoom, sy: (y + 0.5 - top) * zoom };
}

// Draws the visible tiles of the level that suits the zoom.
function draw_image(app) {
  const canvas = app.dom.canvas;
  const { width, height } = view_size(app);
  const ratio = window.devicePixelRatio || 1;
  const cw = Math.round(width * ratio), ch = Math.round(height * ratio);
  if (canvas.width !== cw || canvas.height !== ch) {
    canvas.width = cw;
    canvas.height = ch;
  }
  const context = canvas.getContext("2d");
  context.setTransform(1, 0, 0, 1, 0, 0);
  context.clearRect(0, 0, cw, ch);
  if (!app.image) return;
  const { left, top, zoom } = displayed(app);
  const levels = app.image.levels;
  const wanted = Math.floor(Math.log2(1 / (zoom * ratio)));
  const level = levels[Math.max(0, Math.min(levels.length - 1, wanted))];
  context.imageSmoothingEnabled = zoom * ratio < 1;
  context.imageSmoothingQuality = "medium";
  context.setTransform(ratio, 0, 0, ratio, 0, 0);
  const view_right = left + width / zoom, view_bottom = top + height / zoom;
  for (const tile of level.tiles) {
    const u = tile.x * level.scale_x, v = tile.y * level.scale_y;
    const uw = tile.width * level.scale_x, vh = tile.height * level.scale_y;
    if (u > view_right || v > view_bottom || u + uw < left || v + vh < top) continue;
    context.drawImage(tile.bitmap, (u - left) * zoom, (v - top) * zoom, uw * zoom, vh * zoom);
  }
}

// Text of the overlay on screen, in screen pixels: blockview sizes it for
// the whole map; zoomed in or out it keeps a readable size.
const smallest_text = 11, largest_text = 16, status_bar = 28;
const legend_line = 12, legend_gap = 10;  // screen pixels: a legend line, the legend's gap to the view's edges

// The size a blockview text attribute was made with, remembered on the element.
function made_size(element, attribute) {
  const key = `made${attribute.replace("-", "")}`;
  if (!(key in element.dataset)) element.dataset[key] = element.getAttribute(attribute) ?? "";
  return Number(element.dataset[key]);
}

// The overlay layer shows image pixels: its viewBox follows the view. The
// labels keep between 11 and 16 screen pixels; the round-trip legend keeps
// 12 screen pixels a line in the view's bottom-right corner.
function place_overlay(app) {
  const { width, height } = view_size(app);
  const { left, top, zoom } = displayed(app);
  const layer = app.dom.overlay_layer;
  layer.setAttribute("width", width);
  layer.setAttribute("height", height);
  layer.setAttribute("viewBox", `${left} ${top} ${width / zoom} ${height / zoom}`);
  const labels = layer.querySelector("#overlay-labels");
  if (labels) {
    const font = made_size(labels, "font-size"), halo = made_size(labels, "stroke-width");
    const shown = Math.min(largest_text, Math.max(smallest_text, font * zoom)) / zoom;
    labels.setAttribute("font-size", shown);
    labels.setAttribute("stroke-width", (halo * shown) / font);
  }
  const legend = layer.querySelector("#overlay-legend");
  if (legend && app.image) {
    // The legend at 12 screen pixels a line, its bottom-right corner held in
    // the bottom-right corner of the view (above the status bar), wherever
    // blockview put it in its drawing: it stays in view at any zoom.
    const box = legend_box(legend);
    const [right, bottom] = box ? [box.x + box.width, box.y + box.height] : [app.image.width, app.image.height];
    const scale = legend_line / (made_size(legend, "font-size") || legend_line) / zoom;
    const corner_x = left + (width - legend_gap) / zoom;
    const corner_y = top + (height - status_bar - legend_gap) / zoom;
    legend.setAttribute("transform", `translate(${corner_x} ${corner_y}) scale(${scale}) translate(${-right} ${-bottom})`);
  }
}

// The legend's box in blockview's drawing ({ x, y, width, height }), kept on
// it once measured; null while it cannot be measured (not laid out).
function legend_box(legend) {
  if (!legend.dataset.box) {
    const transform = legend.getAttribute("transform");
    legend.removeAttribute("transform");
    const box = legend.getBBox();
    if (transform !== null) legend.setAttribute("transform", transform);
    if (!(box.width > 0)) return null;
    legend.dataset.box = JSON.stringify({ x: box.x, y: box.y, width: box.width, height: box.height });
  }
  return JSON.parse(legend.dataset.box);
}

// The round-trip legend's size on screen, or null while none is shown.
function legend_size(app) {
  const legend = app.dom.overlay_layer.querySelector("#overlay-legend");
  if (!legend || legend.style.display === "none") return null;
  const box = legend_box(legend);
  if (!box) return null;
  const scale = legend_line / (made_size(legend, "font-size") || legend_line);
  return { width: box.width * scale, height: box.height * scale };
}

function svg(tag, attributes) {
  const node = document.createElementNS(svg_ns, tag);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  return node;
}

// Markers in screen pixels: a ring around the point's pixel with its number;
// grid lines for quadcal's columns and rows; the marked position; the
// residual beside a point (lsqcal).
function draw_markers(app, marks) {
  const layer = app.dom.marker_layer;
  const { width, height } = view_size(app);
  layer.setAttribute("width", width);
  layer.setAttribute("height", height);
  layer.replaceChildren();
  if (!app.image) return;
  for (const line of marks.lines ?? []) {
    if (line.x !== undefined) {
      const { sx } = screen_of(app, line.x, 0);
      layer.append(svg("line", { class: "grid-line", x1: sx, y1: 0, x2: sx, y2: height }));
    } else {
      const { sy } = screen_of(app, 0, line.y);
      layer.append(svg("line", { class: "grid-line", x1: 0, y1: sy, x2: width, y2: sy }));
    }
  }
  if (marks.vectors?.length) {
    // Residual vectors, `vector_scale` screen pixels per pixel of residual,
    // with their scale shown in the view's bottom-left corner.
    const scale = marks.vector_scale;
    for (const v of marks.vectors) {
      const { sx, sy } = screen_of(app, v.x, v.y);
      layer.append(svg("line", { class: v.blunder ? "residual-vector blunder" : "residual-vector",
        x1: sx, y1: sy, x2: sx + v.dx * scale, y2: sy + v.dy * scale }));
    }
    const unit = [0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 200, 500].find((u) => u * scale >= 40) ?? 1000;
    const key = svg("g", { class: "vector-scale", transform: `translate(12 ${height - 44})` });
    key.append(svg("rect", { x: -6, y: -16, width: unit * scale + 12, height: 26 }));
    key.append(svg("line", { class: "residual-vector", x1: 0, y1: 4, x2: unit * scale, y2: 4 }));
    const words = svg("text", { x: 0, y: -4 });
    words.textContent = `residuals: ${unit} px`;
    key.append(words);
    layer.append(key);
  }
  const half_pixel = Math.max(2, displayed(app).zoom / 2);
  for (const m of marks.points) {
    const { sx, sy } = screen_of(app, m.x, m.y);
    if (sx < -40 || sy < -40 || sx > width + 40 || sy > height + 40) continue;
    const classes = ["marker"];
    if (m.index === app.selected) classes.push("selected");
    if (m.blunder) classes.push("blunder");
    const g = svg("g", { class: classes.join(" "), "data-index": m.index, transform: `translate(${sx} ${sy})` });
    g.append(svg("circle", { class: "hit", r: 12 }));
    g.append(svg("rect", { class: "pixel", x: -half_pixel, y: -half_pixel, width: 2 * half_pixel, height: 2 * half_pixel }));
    g.append(svg("circle", { class: "ring", r: 9 }));
    g.append(svg("line", { x1: -14, y1: 0, x2: -5, y2: 0 }), svg("line", { x1: 5, y1: 0, x2: 14, y2: 0 }));
    g.append(svg("line", { x1: 0, y1: -14, x2: 0, y2: -5 }), svg("line", { x1: 0, y1: 5, x2: 0, y2: 14 }));
    const label = svg("text", { x: 12, y: -10 });
    label.textContent = String(m.index);
    g.append(label);
    if (m.note) {
      const note = svg("text", { class: "note", x: 12, y: 20 });
      note.textContent = m.note;
      g.append(note);
    }
    layer.append(g);
  }
  if (marks.mark) {
    const { sx, sy } = screen_of(app, marks.mark.x, marks.mark.y);
    const g = svg("g", { class: "mark", transform: `translate(${sx} ${sy})` });
    g.append(svg("path", { d: "M0 -11 L11 0 L0 11 L-11 0 Z" }));
    g.append(svg("line", { x1: -18, y1: 0, x2: 18, y2: 0 }), svg("line", { x1: 0, y1: -18, x2: 0, y2: 18 }));
    const label = svg("text", { x: 14, y: 24 });
    label.textContent = marks.mark.label;
    g.append(label);
    layer.append(g);
  }
}

// Redraws everything in the view: image, overlay placement, markers.
export function draw(app, marks) {
  draw_image(app);
  place_overlay(app);
  draw_markers(app, marks);
}

// The view's transform on its element (data-left, data-top, data-zoom: the
// image point at the top-left corner and screen pixels per image pixel, as
// drawn), at once when it changes, for the status bar and for tools that
// drive the page.
export function publish_view(app) {
  const { left, top, zoom } = displayed(app);
  app.dom.view.dataset.left = left;
  app.dom.view.dataset.top = top;
  app.dom.view.dataset.zoom = zoom;
  app.dom.zoom_level.textContent = app.image ? `${(zoom * 100).toFixed(zoom < 0.1 ? 1 : 0)} %` : "";
}

// Mouse, touch and keyboard on the view. handlers:
//   place(pixel)            a click on the image (not on a marker)
//   select(index)           a click on a marker
//   move(index, pixel)      a marker dragged onto another pixel
//   nudge(index, dx, dy)    a marker moved by the arrow keys
//   remove(index)           the Delete key on the selected marker
//   cycle(step)             [ and ]: the previous or next marker
//   cursor(pixel or null)   the pixel under the pointer changed
//   redraw()                the view must be drawn again
export function attach_view(app, handlers) {
  const view = app.dom.view;
  let press = null;  // { id, sx, sy, moved, index (marker) or null, last }
  let last_pixel = null;

  const local = (event) => {
    const box = view.getBoundingClientRect();
    return { sx: event.clientX - box.left, sy: event.clientY - box.top };
  };
  const report_cursor = (pixel) => {
    const same = pixel && last_pixel && pixel.x === last_pixel.x && pixel.y === last_pixel.y;
    if (same || (!pixel && !last_pixel)) return;
    last_pixel = pixel;
    handlers.cursor(pixel);
  };

  view.addEventListener("pointerdown", (event) => {
    if (event.button !== 0 || !app.image) return;
    const { sx, sy } = local(event);
    const marker = event.target.closest?.(".marker");
    press = { id: event.pointerId, sx, sy, moved: false, index: marker ? Number(marker.dataset.index) : null, last: { sx, sy } };
    view.setPointerCapture(event.pointerId);
    view.focus({ preventScroll: true });
    event.preventDefault();
  });
  view.addEventListener("pointermove", (event) => {
    const { sx, sy } = local(event);
    report_cursor(pixel_at(app, sx, sy));
    if (!press || press.id !== event.pointerId) return;
    if (!press.moved && Math.hypot(sx - press.sx, sy - press.sy) < drag_threshold) return;
    press.moved = true;
    if (press.index !== null) {
      const pixel = pixel_at(app, sx, sy);
      if (pixel) handlers.move(press.index, pixel);
      view.classList.add("dragging-marker");
    } else {
      pan_by(app, sx - press.last.sx, sy - press.last.sy);
      view.classList.add("panning");
    }
    press.last = { sx, sy };
  });
  const release = (event) => {
    if (!press || press.id !== event.pointerId) return;
    const { sx, sy } = local(event);
    if (!press.moved) {
      if (press.index !== null) handlers.select(press.index);
      else {
        const pixel = pixel_at(app, sx, sy);
        if (pixel) handlers.place(pixel);
      }
    } else if (press.index !== null) {
      handlers.moved(press.index);
    }
    press = null;
    view.classList.remove("panning", "dragging-marker");
  };
  view.addEventListener("pointerup", release);
  view.addEventListener("pointercancel", release);
  view.addEventListener("pointerleave", () => {
    if (!press) report_cursor(null);
  });
  view.addEventListener("wheel", (event) => {
    if (!app.image) return;
    event.preventDefault();
    const { sx, sy } = local(event);
    const units = event.deltaMode === 1 ? event.deltaY * 33 : event.deltaMode === 2 ? event.deltaY * 300 : event.deltaY;
    zoom_by(app, Math.pow(zoom_step, -units / 100), sx, sy);
  }, { passive: false });

  view.addEventListener("keydown", (event) => {
    if (!app.image || event.target !== view || event.altKey || event.ctrlKey || event.metaKey) return;
    const { width, height } = view_size(app);
    const step = event.shiftKey ? 10 : 1;
    const pan = (event.shiftKey ? 0.5 : 0.1) * Math.min(width, height);
    const arrows = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
    let done = true;
    if (event.key in arrows) {
      const [dx, dy] = arrows[event.key];
      if (app.selected !== null) handlers.nudge(app.selected, dx * step, dy * step);
      else pan_by(app, -dx * pan, -dy * pan);
    } else if (event.key === "+" || event.key === "=") zoom_by(app, zoom_step, width / 2, height / 2);
    else if (event.key === "-" || event.key === "_") zoom_by(app, 1 / zoom_step, width / 2, height / 2);
    else if (event.key === "0") fit(app);
    else if (event.key === "1") zoom_to(app, 1, width / 2, height / 2);
    else if (event.key === "Enter" || event.key === " ") {
      const pixel = pixel_at(app, width / 2, height / 2);
      if (pixel) handlers.place(pixel);
    } else if (event.key === "Delete" || event.key === "Backspace") {
      if (app.selected !== null) handlers.remove(app.selected);
    } else if (event.key === "]") handlers.cycle(1);
    else if (event.key === "[") handlers.cycle(-1);
    else if (event.key === "Escape") handlers.select(null);
    else done = false;
    if (done) event.preventDefault();
  });
  new ResizeObserver(() => handlers.redraw()).observe(view);
}

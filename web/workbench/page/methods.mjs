// The calibration methods as their dialogues ask: which geographic values a
// method wants, which points it asks for and in which order, the prompt of
// every entry (only to lay the answers into the console transcript after a
// run at "Calibrate"; whether an entry takes a line is the entry routine's
// own answer, through the library face), and the answer text that a
// method's program reads on standard input. Nothing here computes a model:
// the programs do.
//
// A method's work (state.work[method]) holds what the user gave:
//   conecal   { lat: [3 texts], lon: [3 texts], points: [9 of {x, y} or null] }
//   rectcal   { lat: [bottom, top], lon: [left, right], points: [3 of {x, y} or null] }
//   rectfree  { points: [3 of { x, y, lat, lon }] }      x, y null until placed
//   quadcal   { xs: [3], ys: [3], nodes: [9 of { lat, lon }] }  xs, ys null until placed
//   lsqcal    { points: [any number of { x, y, lat, lon }] }
// Texts are kept exactly as typed; pixels are whole numbers.

export const method_names = ["conecal", "quadcal", "rectcal", "rectfree", "lsqcal"];

const rows = ["bottom", "middle", "top"];
const columns = ["left", "middle", "right"];

// Prompts of the entry routines, byte for byte as the programs print them.
const conecal_angle_prompts = {
  lat: ["Latitude (bottom)  : ", "Latitude (middle)  : ", "Latitude (top)     : "],
  lon: ["\nLongitude (left)   : ", "Longitude (middle) : ", "Longitude (right)  : "],
};
const rectcal_angle_prompts = {
  lat: ["Latitude (bottom)  : ", "Latitude (top)     : "],
  lon: ["\nLongitude (left)   : ", "Longitude (right)  : "],
};
const quadcal_pixel_prompts = {
  x: ["X (left)   : ", "X (middle) : ", "X (right)  : "],
  y: ["\nY (bottom) : ", "Y (middle) : ", "Y (top)    : "],
};
const corner_x_prompt = "\n ->X: ";
const free_x_prompt = " ->X: ";
const y_prompt = " ->Y: ";

// After the calibration entry every dialogue runs two test loops and asks
// for the file name.
export const loop_prompts = {
  latitude: "\nLatitude  : ",
  longitude: "Longitude : ",
  x: "\nX: ",
  y: "Y: ",
  file: "\nEnter name of output file: ",
};

export const descriptions = {
  conecal: {
    title: "conecal: cone projection",
    summary: "Three latitudes (rows) and three longitudes (columns) span a 3 × 3 grid; " +
      "click the nine grid points on the scan, bottom row first, from left to right.",
    values: "Type the latitudes of the bottom, middle and top row and the longitudes of the " +
      "left, middle and right column.",
  },
  quadcal: {
    title: "quadcal: quadrant-type map",
    summary: "A 3 × 3 grid of pixel columns and rows: click the bottom-left node, then the " +
      "bottom-middle and bottom-right (their X), then the middle-left and top-left (their Y); " +
      "type the latitude and longitude read off the map at each of the nine nodes.",
    values: "Type the WGS84 position at each node of the pixel grid.",
  },
  rectcal: {
    title: "rectcal: rectangular projection, standard points",
    summary: "A latitude/longitude rectangle: click its bottom-left, bottom-right and " +
      "top-left corners.",
    values: "Type the rectangle's bottom and top latitude and its left and right longitude.",
  },
  rectfree: {
    title: "rectfree: rectangular projection, free points",
    summary: "Three points anywhere on the map, not on one line: click each and type its " +
      "latitude and longitude.",
    values: "Type the position of each of the three points.",
  },
  lsqcal: {
    title: "lsqcal: least squares from any number of points",
    summary: "Click as many points as you can read (at least 3 for the affine model, 9 for " +
      "the biquadratic one) and type the position of each; the residual of every point " +
      "shows as soon as there are enough points.",
    values: "Type the position of each point.",
  },
};

// What the page does differently per method, one descriptor each:
//   table_word       what the point table calls a point
//   grid_position    (work, i) -> { lat, lon }: the typed grid values that
//                    place point i (conecal, rectcal), or null
//   pixel_key        (i, axis) -> the entry key of point i's X or Y
//   shared_pixels    a point's X and Y are its column's and row's (quadcal)
//   grid_lines       (work) -> the placed columns and rows to draw, or null
//   growing          any number of points: each click adds one, a delete
//                    removes the point and the later ones move up (lsqcal)
//   residuals        the points carry residuals from a fit (lsqcal)
//   independent_positions  a point's position is checked on its own,
//                    whatever the other entries hold (lsqcal)
//   grid_figure      the figure of the 3 x 3 grids' point order applies
const own_pixel_key = (i, axis) => `pixel:${i}:${axis}`;
const plain = {
  table_word: "point", grid_position: null, pixel_key: own_pixel_key, shared_pixels: false,
  grid_lines: null, growing: false, residuals: false, independent_positions: false, grid_figure: false,
};
export const traits = {
  conecal: { ...plain, table_word: "grid point", grid_figure: true,
    grid_position: (work, i) => ({ lat: work.lat[Math.floor(i / 3)], lon: work.lon[i % 3] }) },
  rectcal: { ...plain, table_word: "corner",
    grid_position: (work, i) => ({ lat: work.lat[i === 2 ? 1 : 0], lon: work.lon[i === 1 ? 1 : 0] }) },
  quadcal: { ...plain, table_word: "grid point", shared_pixels: true, grid_figure: true,
    pixel_key: (i, axis) => `grid:${axis}:${axis === "x" ? i % 3 : Math.floor(i / 3)}`,
    grid_lines: (work) => [...work.xs.filter((x) => x !== null).map((x) => ({ x })),
      ...work.ys.filter((y) => y !== null).map((y) => ({ y }))] },
  rectfree: { ...plain },
  lsqcal: { ...plain, growing: true, residuals: true, independent_positions: true },
};

// A new, empty work for a method.
export function empty_work(method) {
  switch (method) {
    case "conecal":
      return { lat: ["", "", ""], lon: ["", "", ""], points: Array(9).fill(null) };
    case "rectcal":
      return { lat: ["", ""], lon: ["", ""], points: Array(3).fill(null) };
    case "rectfree":
      return { points: Array.from({ length: 3 }, () => ({ x: null, y: null, lat: "", lon: "" })) };
    case "quadcal":
      return {
        xs: [null, null, null], ys: [null, null, null],
        nodes: Array.from({ length: 9 }, () => ({ lat: "", lon: "" })),
      };
    case "lsqcal":
      return { points: [] };
    default:
      throw new Error(`no method named ${method}`);
  }
}

// The geographic fields that stand apart from the points (conecal and
// rectcal): [{ key, label, kind, index, group }], in dialogue order.
export function grid_fields(method) {
  if (method === "conecal") {
    return [
      ...rows.map((row, i) => ({ key: `lat:${i}`, label: `Latitude (${row} row)`, kind: "latitude", index: i, group: "lat" })),
      ...columns.map((column, i) => ({ key: `lon:${i}`, label: `Longitude (${column} column)`, kind: "longitude", index: i, group: "lon" })),
    ];
  }
  if (method === "rectcal") {
    return [
      { key: "lat:0", label: "Latitude (bottom)", kind: "latitude", index: 0, group: "lat" },
      { key: "lat:1", label: "Latitude (top)", kind: "latitude", index: 1, group: "lat" },
      { key: "lon:0", label: "Longitude (left)", kind: "longitude", index: 0, group: "lon" },
      { key: "lon:1", label: "Longitude (right)", kind: "longitude", index: 1, group: "lon" },
    ];
  }
  return [];
}

// Whether each point carries its own latitude and longitude.
export const per_point_positions = (method) => method === "rectfree" || method === "quadcal" || method === "lsqcal";

// The name of point i for the user.
export function point_label(method, i) {
  if (method === "conecal" || method === "quadcal") return `${rows[Math.floor(i / 3)]} ${columns[i % 3]}`;
  if (method === "rectcal") return ["bottom-left", "bottom-right", "top-left"][i];
  return `point ${i}`;
}

// How many points the method has now (lsqcal: as many as placed).
export function point_count(method, work) {
  if (method === "conecal" || method === "quadcal") return 9;
  if (method === "rectcal" || method === "rectfree") return 3;
  return work.points.length;
}

// The pixel of point i, or null while it is not placed.
export function point_pixel(method, work, i) {
  if (method === "quadcal") {
    const x = work.xs[i % 3], y = work.ys[Math.floor(i / 3)];
    return x === null || y === null ? null : { x, y };
  }
  const p = work.points[i];
  return p && p.x !== null && p.y !== null ? { x: p.x, y: p.y } : null;
}

// The point that the next click places, or null when all are placed
// (lsqcal: a new point at the end).
export function next_point(method, work) {
  if (method === "lsqcal") return work.points.length;
  const n = point_count(method, work);
  for (let i = 0; i < n; ++i) {
    if (point_pixel(method, work, i) === null) return i;
  }
  return null;
}

// Places point i at pixel (x, y). quadcal: the click sets the X of the
// node's column and the Y of its row where they are still missing, and moves
// both when the node is placed again.
export function place_point(method, work, i, x, y) {
  if (method === "quadcal") {
    const c = i % 3, r = Math.floor(i / 3);
    const placed = point_pixel(method, work, i) !== null;
    if (placed || work.xs[c] === null) work.xs[c] = x;
    if (placed || work.ys[r] === null) work.ys[r] = y;
    return;
  }
  if (method === "lsqcal" && i === work.points.length) {
    work.points.push({ x, y, lat: "", lon: "" });
    return;
  }
  if (method === "conecal" || method === "rectcal") {
    work.points[i] = { x, y };
  } else {
    work.points[i].x = x;
    work.points[i].y = y;
  }
}

// Sets one coordinate of point i ("x" or "y"); quadcal moves the column or row.
export function set_coordinate(method, work, i, axis, value) {
  if (method === "quadcal") {
    if (axis === "x") work.xs[i % 3] = value;
    else work.ys[Math.floor(i / 3)] = value;
    return;
  }
  if (method === "conecal" || method === "rectcal") {
    const p = work.points[i] ?? { x: null, y: null };
    p[axis] = value;
    work.points[i] = p.x === null && p.y === null ? null : p;
    return;
  }
  work.points[i][axis] = value;
}

// Removes point i from the scan: its pixel is forgotten (quadcal: its
// column's X and its row's Y; lsqcal: the whole point, the later ones move up).
export function delete_point(method, work, i) {
  if (method === "quadcal") {
    work.xs[i % 3] = null;
    work.ys[Math.floor(i / 3)] = null;
  } else if (method === "lsqcal") {
    work.points.splice(i, 1);
  } else if (method === "conecal" || method === "rectcal") {
    work.points[i] = null;
  } else {
    work.points[i].x = null;
    work.points[i].y = null;
  }
}

// The markers to draw: [{ index, x, y }] for every placed point.
export function markers(method, work) {
  const out = [];
  const n = point_count(method, work);
  for (let i = 0; i < n; ++i) {
    const p = point_pixel(method, work, i);
    if (p) out.push({ index: i, x: p.x, y: p.y });
  }
  return out;
}

// The geographic text of a field: key "lat:1", "lon:0" (grid fields) or
// "point:4:lat" (a point's own position).
export function value_of(method, work, key) {
  const [kind, a, b] = key.split(":");
  if (kind === "lat" || kind === "lon") return work[kind][Number(a)];
  if (kind === "point") {
    const list = method === "quadcal" ? work.nodes : work.points;
    return list[Number(a)]?.[b] ?? "";
  }
  throw new Error(`no field ${key}`);
}

// The kind of angle a value field holds, by its key: "latitude" for
// "lat:1" and "point:4:lat", "longitude" for "lon:0" and "point:4:lon".
export function value_kind(key) {
  const [kind, , part] = key.split(":");
  const which = kind === "point" ? part : kind;
  return which === "lat" ? "latitude" : which === "lon" ? "longitude" : undefined;
}

export function set_value(method, work, key, text) {
  const [kind, a, b] = key.split(":");
  if (kind === "lat" || kind === "lon") work[kind][Number(a)] = text;
  else if (method === "quadcal") work.nodes[Number(a)][b] = text;
  else work.points[Number(a)][b] = text;
}

// The calibration entry of a dialogue, in the order the program asks:
// [{ key, kind, prompt, text }]. kind is "latitude", "longitude" or "pixel";
// key names the field ("lat:0", "point:3:lat") or the pixel ("pixel:3:x",
// "grid:x:1"); text is the answer line, or null while it is missing.
// lsqcal has no dialogue: its positions are checked by rectfree's, whose
// prompts are the same for every point.
export function dialogue_entries(method, work) {
  const pixel_text = (v) => (v === null || v === undefined ? null : String(v));
  const text_or_null = (t) => (t === "" || t === undefined || t === null ? null : t);
  const entries = [];
  if (method === "conecal" || method === "rectcal") {
    const prompts = method === "conecal" ? conecal_angle_prompts : rectcal_angle_prompts;
    for (const group of ["lat", "lon"]) {
      work[group].forEach((text, i) => entries.push({
        key: `${group}:${i}`, kind: group === "lat" ? "latitude" : "longitude",
        prompt: prompts[group][i], text: text_or_null(text),
      }));
    }
    work.points.forEach((p, i) => {
      entries.push({ key: `pixel:${i}:x`, kind: "pixel", prompt: corner_x_prompt, text: pixel_text(p?.x) });
      entries.push({ key: `pixel:${i}:y`, kind: "pixel", prompt: y_prompt, text: pixel_text(p?.y) });
    });
  } else if (method === "quadcal") {
    work.xs.forEach((x, i) => entries.push({ key: `grid:x:${i}`, kind: "pixel", prompt: quadcal_pixel_prompts.x[i], text: pixel_text(x) }));
    work.ys.forEach((y, i) => entries.push({ key: `grid:y:${i}`, kind: "pixel", prompt: quadcal_pixel_prompts.y[i], text: pixel_text(y) }));
    work.nodes.forEach((node, i) => {
      entries.push({ key: `point:${i}:lat`, kind: "latitude", prompt: " ->Latitude  : ", text: text_or_null(node.lat) });
      entries.push({ key: `point:${i}:lon`, kind: "longitude", prompt: " ->Longitude : ", text: text_or_null(node.lon) });
    });
  } else {
    // rectfree, and lsqcal's positions
    work.points.forEach((p, i) => {
      entries.push({ key: `point:${i}:lat`, kind: "latitude", prompt: "Latitude  : ", text: text_or_null(p.lat) });
      entries.push({ key: `point:${i}:lon`, kind: "longitude", prompt: "Longitude : ", text: text_or_null(p.lon) });
      entries.push({ key: `pixel:${i}:x`, kind: "pixel", prompt: free_x_prompt, text: pixel_text(p.x) });
      entries.push({ key: `pixel:${i}:y`, kind: "pixel", prompt: y_prompt, text: pixel_text(p.y) });
    });
  }
  return entries;
}

// The program that asks a method's entries (lsqcal's positions: rectfree's).
export const dialogue_program = (method) => (method === "lsqcal" ? "rectfree" : method);

// The whole standard input of a calibration: the entries, "E" for each test
// loop, the file name. `conecal < answers.txt` reads the same.
export function answer_text(entries, file_name) {
  return entries.map((e) => `${e.text}\n`).join("") + `E\nE\n${file_name}\n`;
}

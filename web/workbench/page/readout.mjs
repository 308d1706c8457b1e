// The dialogue's two test loops, made visible: the position under the
// cursor is what the calibrator's pixel-to-geo loop answers for that pixel,
// and a typed position is marked where its geo-to-pixel loop puts it. The
// answers come from the library face (engine.mjs): the block file the
// program wrote, read by the block-file reader, evaluated as the test loops
// evaluate it and shown as the dialogue shows a position.

import { angle_verdict } from "./engine.mjs";
import { split_position } from "./text.mjs";

// Whether a calibration has a block to answer with.
export const has_test_loops = (result) => Boolean(result?.ok && result.block);

// The block of a result as the library reads its file, read once.
const blocks = new WeakMap();
function block_of(library, result) {
  if (!blocks.has(result)) {
    const read = library.read_block(result.block, { name: result.name ?? "block" });
    blocks.set(result, read.block ?? null);
  }
  return blocks.get(result);
}

// How the program closes a displayed position (quadcal with a blank more).
const position_form = (program) => (program === "quadcal" ? "quadrant" : "standard");

// The position of pixel { x, y }: { text, lat, lon } with text as the
// program prints it after "Position is " (without the closing colon), or
// null when the block cannot be read.
export function position_of(library, result, pixel) {
  const block = block_of(library, result);
  if (!block) return null;
  const { latitude, longitude } = library.position_of(block, pixel.x, pixel.y);
  const text = library.format_position(latitude, longitude, position_form(result.program)).replace(/:\s*$/, "");
  const position = split_position(text);
  return { text, lat: position?.lat, lon: position?.lon };
}

// The pixel of a typed position as the geo-to-pixel loop puts it: { x, y },
// or { refused: "latitude" | "longitude", message } when the loop's entry
// refuses the line, or { exit: true } for the exit answer (the loop ends).
export function pixel_of(library, result, latitude, longitude) {
  const lat = library.read_angle(String(latitude), "latitude");
  if (!("value" in lat)) {
    return lat.exit ? { exit: true } : { refused: "latitude", message: angle_verdict(library, "latitude", latitude).message };
  }
  const lon = library.read_angle(String(longitude), "longitude");
  if (!("value" in lon)) {
    return lon.exit ? { exit: true } : { refused: "longitude", message: angle_verdict(library, "longitude", longitude).message };
  }
  const block = block_of(library, result);
  if (!block) return { refused: "block" };
  return library.pixel_of(block, lat.value, lon.value);
}

// Shows the position under the cursor: each move is answered at once.
export function cursor_reader(app, show) {
  return (pixel) => {
    if (!pixel || !has_test_loops(app.result) || !app.engine?.library) {
      show(pixel, null);
      return;
    }
    show(pixel, position_of(app.engine.library, app.result, pixel));
  };
}

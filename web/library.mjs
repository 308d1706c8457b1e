// The engine's library face: what the dialogue programs, lsqcal and gridfind answer,
// as plain functions over one long-lived WebAssembly instance
// (velorin-library.mjs and .wasm beside this file). The functions are the
// programs' own routines behind a thin C interface (velorin_library.h), so
// an answer here is the answer the dialogue gives.
//
//   import { open_library } from "./library.mjs";
//   const library = await open_library();
//   library.read_angle("47 30", "latitude")       // { value: 47.5 }
//   library.read_angle("47 60", "latitude")       // { refused: "minutes_range" }
//   library.read_angle("E", "longitude")          // { exit: true }
//   library.read_pixel("1100")                    // { value: 1100 }
//   const { block } = library.read_block(text);   // or { error: "block:2: ..." }
//   library.pixel_of(block, 48.5, 9.5)            // { x: 600, y: 600 }
//   library.position_of(block, 600, 600)          // { latitude: 48.5, longitude: 9.5 }
//   library.format_position(48.5, 9.5)            // "48.500000 (48\xa130'0.00\"N), ..."
//   const image = library.ink_image(width, height); image.put_rgba(0, 0, width, rgba);
//   library.gridfind(image, starts, ["--step", "0:05", "--points", "s.txt", "scan.png"])
//                                                 // { status: 0, points: "# gridfind: ...", ... }
//   library.snap_crossing(image, 1317, 2606)      // { x: 1316.482, y: 2607.115, sigma: 0.03 }
//
// Works in Node and in a browser (page or worker). The module is compiled
// and instantiated once, at the first open_library; every later call
// resolves to the same library. The calls are synchronous.
//
// Texts: a line or a block given as a string is passed as its UTF-8 bytes
// (as suite.mjs passes standard input); a Uint8Array is passed as it is.
// Texts that the programs print (positions, blocks, reports) come back one
// character per byte, as the page reads the programs' output: the degree
// mark is the character "\xa1".

// Why an entry refused a line (the dialogue itself only rings the bell), in
// the order of the C interface's velorin_refusal.
export const refusal_reasons = Object.freeze([
  null, "too_long", "no_number", "minutes_range", "seconds_range", "outside_bounds",
  "minus_one", "outside_32_bits",
]);

// A line for the user for each reason.
export const refusal_messages = Object.freeze({
  too_long: "longer than 79 characters",
  no_number: "no number at the start of the line",
  minutes_range: "minutes must lie in 0 up to 60",
  seconds_range: "seconds must lie in 0 up to 60",
  outside_bounds: "outside -90..90 (latitude) or -180..180 (longitude)",
  minus_one: "-1 is not taken as a pixel",
  outside_32_bits: "beyond the 32-bit range",
});

// The closing forms of a displayed position: "standard" ("E):", rectcal,
// rectfree, conecal), "quadrant" ("E): ", quadcal), "converter" ("E)",
// ed50conv).
const position_forms = ["standard", "quadrant", "converter"];

const answers = ["accepted", "refused", "exit"];
const block_values = 37;  // four vectors of 9 places, then A
const vector_keys = ["c_x", "c_y", "c_long", "c_lat"];

const in_node = typeof process === "object" && typeof process.versions?.node === "string";

// How the module's factory and compiled WebAssembly are obtained: from
// beside this file, unless a page that carries them itself hands in its own
// loader (as with suite.mjs's load_programs_with).
let load_module = async () => {
  const url = new URL("./velorin-library.wasm", import.meta.url);
  const bytes = in_node
    ? await (await import("node:fs/promises")).readFile(url)
    : await fetch(url).then((response) => {
      if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
      return response.arrayBuffer();
    });
  return Promise.all([
    import("./velorin-library.mjs").then((m) => m.default),
    WebAssembly.compile(bytes),
  ]);
};

let opening = null;

// loader() resolves to [factory, WebAssembly.Module]: the default export of
// velorin-library.mjs and the compiled velorin-library.wasm. Call it before
// open_library.
export function load_library_with(loader) {
  load_module = loader;
  opening = null;
}

// Resolves to the library: the functions below, bound to the one instance.
export function open_library() {
  opening ??= instantiate().catch((error) => {
    opening = null;  // a later call tries again
    throw error;
  });
  return opening;
}

const utf8 = new TextEncoder();

function as_bytes(text) {
  if (typeof text === "string") return utf8.encode(text);
  if (text instanceof Uint8Array) return text;
  if (text instanceof ArrayBuffer) return new Uint8Array(text);
  throw new TypeError("expected a string or a Uint8Array");
}

function as_text(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 8192) {
    text += String.fromCharCode(...bytes.subarray(i, i + 8192));
  }
  return text;
}

async function instantiate() {
  const [factory, compiled] = await load_module();
  let memory = null;
  const m = await factory({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(compiled, imports).then((instance) => {
        memory = Object.values(instance.exports).find((e) => e instanceof WebAssembly.Memory);
        receive(instance, compiled);
      });
      return {};
    },
    print: () => {},
    printErr: () => {},
  });

  // Scratch room in the module's memory, allocated once and grown on
  // demand: the block's values, the results, a text in and a text out.
  const numbers = m._malloc(8 * (block_values + 4));  // block, then 4 results
  const results = numbers + 8 * block_values;
  let text_in = 0;
  let text_in_size = 0;
  let text_out = 0;
  let text_out_size = 0;

  const bytes = () => new Uint8Array(memory.buffer);
  const doubles = () => new Float64Array(memory.buffer);
  const int32s = () => new Int32Array(memory.buffer);
  const uint32s = () => new Uint32Array(memory.buffer);

  // A text put into the module, zero-terminated; returns its address and length.
  function put_text(text) {
    const data = as_bytes(text);
    if (data.length + 1 > text_in_size) {
      if (text_in) m._free(text_in);
      text_in_size = Math.max(4096, data.length + 1);
      text_in = m._malloc(text_in_size);
    }
    const heap = bytes();
    heap.set(data, text_in);
    heap[text_in + data.length] = 0;
    return [text_in, data.length];
  }

  function out_room(size) {
    if (size > text_out_size) {
      if (text_out) m._free(text_out);
      text_out_size = size;
      text_out = m._malloc(text_out_size);
    }
    return text_out;
  }

  // Calls write(address, size), which writes as snprintf, with room enough.
  function text_result(write) {
    let length = write(out_room(Math.max(text_out_size, 4096)), text_out_size) >>> 0;
    if (length >= text_out_size) length = write(out_room(length + 1), text_out_size) >>> 0;
    return as_text(bytes().subarray(text_out, text_out + length));
  }

  function put_block(block) {
    if (block?.terms !== 3 && block?.terms !== 9) {
      throw new TypeError("a block has terms 3 or 9 (read_block gives one)");
    }
    const heap = doubles();
    const base = numbers / 8;
    heap.fill(0, base, base + block_values);
    vector_keys.forEach((key, v) => {
      for (let k = 0; k < block.terms; k++) heap[base + 9 * v + k] = block[key][k];
    });
    heap[base + 36] = block.a ?? 0;
    return block.terms;
  }

  function entry_answer(answer, value) {
    const name = answers[answer];
    if (name === "accepted") return { value };
    if (name === "exit") return { exit: true };
    return { refused: refusal_reasons[int32s()[results / 4 + 2]] };
  }

  // Calls call(argument_block, outs, sizes, lengths) with the arguments as
  // a C argument list and three result texts written as snprintf writes,
  // again with more room when one did not fit; returns [status, texts...].
  function run_with_arguments(args, sizes, call) {
    const argument_texts = args.map((a) => utf8.encode(String(a)));
    const room = argument_texts.reduce((sum, a) => sum + a.length + 1, 0) + 4 * args.length;
    const argument_block = m._malloc(Math.max(room, 4));
    try {
      const heap = bytes();
      let at = argument_block + 4 * args.length;
      argument_texts.forEach((a, i) => {
        uint32s()[argument_block / 4 + i] = at;
        heap.set(a, at);
        heap[at + a.length] = 0;
        at += a.length + 1;
      });
      for (;;) {
        const outs = sizes.map((size) => m._malloc(size));
        const lengths = m._malloc(12);
        try {
          const status = call(argument_block, outs, sizes, lengths);
          const got = Array.from(uint32s().subarray(lengths / 4, lengths / 4 + 3));
          if (got.some((n, i) => n >= sizes[i])) {
            sizes = got.map((n, i) => Math.max(sizes[i], n + 1));
            continue;
          }
          return [status, ...outs.map((out, i) => as_text(bytes().subarray(out, out + got[i])))];
        } finally {
          outs.forEach((out) => m._free(out));
          m._free(lengths);
        }
      }
    } finally {
      m._free(argument_block);
    }
  }

  const kinds = { latitude: 0, longitude: 1 };

  const library = {
    // One typed line as the dialogue's angle entry reads it; kind is
    // "latitude" (-90..90) or "longitude" (-180..180). The line is the text
    // up to its first line end.
    read_angle(line, kind) {
      if (!(kind in kinds)) throw new TypeError(`kind is "latitude" or "longitude", not ${kind}`);
      const [address, length] = put_text(line);
      const answer = m._velorin_read_angle(address, length, kinds[kind], results, results + 8);
      return entry_answer(answer, doubles()[results / 8]);
    },

    // One typed line as the dialogue's pixel entry reads it.
    read_pixel(line) {
      const [address, length] = put_text(line);
      const answer = m._velorin_read_pixel(address, length, results, results + 8);
      return entry_answer(answer, int32s()[results / 4]);
    },

    // The pixel of a position as the test loops print it ("X = ..", "Y = ..").
    pixel_of(block, latitude, longitude) {
      const terms = put_block(block);
      m._velorin_pixel_of(numbers, terms, latitude, longitude, results, results + 4);
      const heap = int32s();
      return { x: heap[results / 4], y: heap[results / 4 + 1] };
    },

    // The same pixel unrounded, for drawing.
    model_pixel(block, latitude, longitude) {
      const terms = put_block(block);
      m._velorin_model_pixel(numbers, terms, latitude, longitude, results, results + 8);
      const heap = doubles();
      return { x: heap[results / 8], y: heap[results / 8 + 1] };
    },

    // The position of a pixel, decimal degrees, as the test loops compute it.
    position_of(block, x, y) {
      const terms = put_block(block);
      m._velorin_position_of(numbers, terms, x, y, results, results + 8);
      const heap = doubles();
      return { latitude: heap[results / 8], longitude: heap[results / 8 + 1] };
    },

    // The round-trip disagreement at a pixel, in pixels.
    round_trip(block, x, y) {
      const terms = put_block(block);
      return m._velorin_round_trip(numbers, terms, x, y);
    },

    // The text of a position as the dialogue prints it after "Position is ".
    format_position(latitude, longitude, form = "standard") {
      const index = position_forms.indexOf(form);
      if (index < 0) throw new TypeError(`form is one of ${position_forms.join(", ")}, not ${form}`);
      return text_result((out, size) => m._velorin_format_position(latitude, longitude, index, out, size));
    },

    // A block's text as the tools read a coefficient file: { block } with
    // block = { terms, c_x, c_y, c_long, c_lat, a } (arrays of terms
    // numbers), or { error } with the reader's one-line message, which
    // names the text `name`. any: accept Inf and NaN coefficients.
    read_block(text, { name = "block", any = false } = {}) {
      const [address, length] = put_text(text);
      const name_bytes = utf8.encode(name);
      const name_address = m._malloc(name_bytes.length + 1);
      const error = out_room(Math.max(text_out_size, 4096));
      try {
        bytes().set(name_bytes, name_address);
        bytes()[name_address + name_bytes.length] = 0;
        const ok = m._velorin_read_block(address, length, name_address, any ? 1 : 0, numbers,
                                         results, error, text_out_size);
        if (!ok) {
          const heap = bytes();
          const end = heap.indexOf(0, error);
          return { error: as_text(heap.subarray(error, end)) };
        }
      } finally {
        m._free(name_address);
      }
      const terms = int32s()[results / 4];
      const heap = doubles();
      const base = numbers / 8;
      const block = { terms, a: heap[base + 36] };
      vector_keys.forEach((key, v) => {
        block[key] = Array.from(heap.subarray(base + 9 * v, base + 9 * v + terms));
      });
      return { block };
    },

    // The text of a block as a calibrator shows it after "Result:", line
    // ends "\n" (its file has CR LF). geo_first: C_Long and C_Lat first, as
    // quadcal writes them.
    block_text(block, { geo_first = false } = {}) {
      const terms = put_block(block);
      return text_result((out, size) => m._velorin_block_text(numbers, terms, geo_first ? 1 : 0, out, size));
    },

    // lsqcal on a point list (the text of a point file) with lsqcal's
    // options as on its command line (["--model", "biquad"]; a point file
    // named there names the points in the report, -o names the block's file
    // in it, the caller writes that file). Returns { status, block,
    // report, error }: status lsqcal's exit status (0, 1 failed, 2 usage);
    // block the block's text (LF line ends), report the JSON report's text,
    // both empty unless status 0; error lsqcal's messages, one a line.
    lsqcal(points, args = []) {
      const [address, length] = put_text(points);
      const [status, block, report, error] = run_with_arguments(
        args, [1 << 14, 1 << 18, 1 << 14],
        (argument_block, outs, sizes, lengths) => m._velorin_lsqcal(
          address, length, argument_block, args.length, outs[0], sizes[0], lengths, outs[1],
          sizes[1], lengths + 4, outs[2], sizes[2], lengths + 8));
      return { status, block, report, error };
    },

    // An image for gridfind in the module's memory, one byte of ink a pixel
    // (width x height bytes, kept until free()). put_rgba(x, y, width, rgba)
    // turns a rectangle of RGBA pixels (a canvas's ImageData.data, rows of
    // width pixels) at (x, y) into ink by the rule gridfind applies to image
    // files; put_ink(y, ink) takes whole rows of ink as they are. A page
    // fills it a strip at a time, so that the scan is never held as RGBA
    // twice.
    ink_image(width, height) {
      if (!(Number.isInteger(width) && Number.isInteger(height) && width > 0 && height > 0)) {
        throw new RangeError(`no image of ${width} x ${height} pixels`);
      }
      let address = m._malloc(width * height);
      if (!address) throw new RangeError(`no room for an image of ${width} x ${height} pixels`);
      const fits = (x, y, w, pixels, what) => {
        if (!address) throw new Error("the image is freed");
        const rows = pixels / w;
        if (!(Number.isInteger(rows) && x >= 0 && y >= 0 && w > 0 && x + w <= width && y + rows <= height)) {
          throw new RangeError(`${what}: the pixels at ${x}, ${y} do not fit the image`);
        }
        return rows;
      };
      return {
        width,
        height,
        get address() { return address; },
        put_ink(y, ink) {
          fits(0, y, width, ink.length, "put_ink");
          bytes().set(ink, address + y * width);
        },
        put_rgba(x, y, w, rgba) {
          const rows = fits(x, y, w, rgba.length / 4, "put_rgba");
          const scratch = m._malloc(rgba.length);
          if (!scratch) throw new RangeError("no room for the pixels");
          try {
            bytes().set(rgba, scratch);
            for (let r = 0; r < rows; ++r) {
              m._velorin_ink_of_rgba(scratch + 4 * w * r, w, address + (y + r) * width + x);
            }
          } finally {
            m._free(scratch);
          }
        },
        free() {
          if (address) m._free(address);
          address = 0;
        },
      };
    },

    // gridfind on an ink_image: the text of the start points (or of the
    // block) that args name, args as on gridfind's command line
    // (["--step", "0:05", "--points", "starts.txt", "sheet.png"]; the
    // image's name is the last, -o is the caller's). Returns { status,
    // points, report, error }: status gridfind's exit status (0, 1 failed,
    // 2 usage); points the point lines as the program writes them for the
    // same image, report the one --report asks for; error the program's
    // messages, one a line.
    gridfind(image, start, args = []) {
      if (!image?.address) throw new TypeError("gridfind takes an ink_image that is not freed");
      const [address, length] = put_text(start);
      const [status, points, report, error] = run_with_arguments(
        args, [1 << 20, 1 << 12, 1 << 14],
        (argument_block, outs, sizes, lengths) => m._velorin_gridfind(
          image.address, 1, image.width, image.height, argument_block, args.length, address,
          length, outs[0], sizes[0], lengths, outs[1], sizes[1], lengths + 4, outs[2], sizes[2],
          lengths + 8));
      return { status, points, report, error };
    },

    // The crossing under pixel (x, y) of an ink_image, to a fraction of a
    // pixel, as gridfind measures each crossing: parallel and meridian the
    // directions of the two lines on the image, search the pixels either
    // side of (x, y) looked in, arm the pixels of line looked at either side
    // of the crossing. Returns { x, y, sigma } or { reason }.
    snap_crossing(image, x, y, { parallel = [1, 0], meridian = [0, 1], search = 6, arm = 60 } = {}) {
      if (!image?.address) throw new TypeError("snap_crossing takes an ink_image that is not freed");
      const reason = out_room(Math.max(text_out_size, 4096));
      const found = m._velorin_snap_crossing(
        image.address, image.width, image.height, x, y, parallel[0], parallel[1], meridian[0],
        meridian[1], search, arm, results, results + 8, results + 16, reason, text_out_size);
      if (found) {
        const r = doubles().subarray(results / 8, results / 8 + 3);
        return { x: r[0], y: r[1], sigma: r[2] };
      }
      const heap = bytes();
      return { reason: as_text(heap.subarray(reason, heap.indexOf(0, reason))) };
    },
  };
  return Object.freeze(library);
}

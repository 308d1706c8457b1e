// Bytes and text as the programs write them: their output is bytes, with
// the degree mark as the single byte 0xA1 and the bell 0x07; the page shows
// it as text and sends its answers as UTF-8.

// Program output as a string, one character per byte (so byte offsets and
// string offsets agree): [0x34, 0x38, 0xA1] -> "48\u00a1".
export function byte_text(bytes) {
  let out = "";
  const chunk = 8192;
  for (let at = 0; at < bytes.length; at += chunk) {
    out += String.fromCharCode.apply(null, bytes.subarray(at, at + chunk));
  }
  return out;
}

// Program text for the eye: the degree byte as a degree sign, the bell as a
// visible mark. "48\u00a130'" -> "48°30'".
export function shown(text) {
  return text.replaceAll("\u00a1", "\u00b0").replaceAll("\u0007", "\u237e");
}

// One answer line: what the user typed, without line ends (an input field
// has none, a pasted text may).
export function answer_line(text) {
  return String(text ?? "").replace(/[\r\n]+/g, " ");
}

// The position the programs print, split into its latitude and longitude
// parts: "48.000000 (48¡0'0.00\"N), 9.000000 (9¡0'0.00\"E):" ->
// { latitude: "48.000000 (48¡0'0.00\"N)", longitude: "9.000000 (9¡0'0.00\"E)",
//   lat: 48, lon: 9 }. The decimal values are the ones printed (six decimals).
export function split_position(text) {
  const match = /^\s*(-?[0-9.]+|-?Inf|NaN) \(([^)]*)\), (-?[0-9.]+|-?Inf|NaN) \(([^)]*)\)/.exec(text);
  if (!match) return null;
  return {
    latitude: `${match[1]} (${match[2]})`,
    longitude: `${match[3]} (${match[4]})`,
    lat: Number(match[1]),
    lon: Number(match[3]),
    lat_text: match[1],
    lon_text: match[3],
  };
}

// The part of a file name after its last folder: "maps/a.txt" -> "a.txt".
export function base_name(name) {
  return String(name).split(/[\\/]/).pop();
}

// A file name without its ending: "sheet.png" -> "sheet".
export function stem(name) {
  const base = base_name(name);
  const dot = base.lastIndexOf(".");
  return dot > 0 ? base.slice(0, dot) : base;
}

// Element helper: el("td", { class: "x" }, "text", child) -> <td class="x">.
export function el(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes)) {
    if (value === undefined || value === null || value === false) continue;
    if (key.startsWith("on")) node.addEventListener(key.slice(2), value);
    else if (key === "text") node.textContent = value;
    else node.setAttribute(key, value === true ? "" : String(value));
  }
  for (const child of children) {
    if (child === undefined || child === null || child === false) continue;
    node.append(child instanceof Node ? child : String(child));
  }
  return node;
}

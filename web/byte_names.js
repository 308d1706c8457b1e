// Linked into every WebAssembly module of the suite (--post-js): file names
// are kept as the bytes the program gives, as on Linux.
//
// A C program names files in bytes; Emscripten's file system keeps names as
// JavaScript strings and reads them from the program as UTF-8, which loses
// bytes that are not UTF-8 (the calibrators take any word typed at the file
// prompt as the name). Here every path the program passes is read one
// character per byte (code points 0..255), so the file system holds exactly
// the program's bytes; suite.mjs converts names the same way both ways.
//
// Names too long for Linux are refused as Linux refuses them, with
// ENAMETOOLONG: a path of 4096 bytes or more (the terminating zero
// included, PATH_MAX), or a part between slashes of more than 255 bytes
// (NAME_MAX). Emscripten's file system has neither limit.
SYSCALLS.getStr = function (pointer) {
  const path_max = 4096;
  const name_max = 255;
  const enametoolong = 37; // WASI's errno number, which Emscripten's libc uses
  let path = "";
  let part = 0;
  for (let at = pointer; HEAPU8[at] !== 0; ++at) {
    const byte = HEAPU8[at];
    path += String.fromCharCode(byte);
    part = byte === 0x2f ? 0 : part + 1;
    if (part > name_max || path.length >= path_max) throw new FS.ErrnoError(enametoolong);
  }
  return path;
};

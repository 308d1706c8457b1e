// Linked into every WebAssembly module of the suite (--post-js): main()
// called with its arguments in the heap, not on the stack.
//
// Emscripten's callMain copies the arguments onto the program's stack
// (1 MB here), so a long argument list overran it and the run trapped with
// "memory access out of bounds" where the native program starts and
// answers. Here the arguments go to memory from malloc, which grows as
// needed; suite.mjs refuses beforehand what Linux would refuse to start
// (an argument list longer than it takes).
//
// args: the program's name and its arguments, each a Uint8Array of its
// bytes. Returns the exit status, as callMain does.
Module["callMainWithBytes"] = function (args) {
  var argc = args.length;
  var argv = _malloc((argc + 1) * 4);
  for (var i = 0; i < argc; ++i) {
    var bytes = args[i];
    var at = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, at);
    HEAPU8[at + bytes.length] = 0;
    HEAPU32[(argv >> 2) + i] = at;
  }
  HEAPU32[(argv >> 2) + argc] = 0;
  try {
    var status = Module["_main"](argc, argv);
    exit(status, true);
    return status;
  } catch (e) {
    return handleException(e);
  }
};

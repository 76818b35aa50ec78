// Emscripten's fsync, when it can sleep, waits for a whole IndexedDB sync; the game's start
// (which writes its settings) would then sleep before any wait of its own, and a game that ends
// before one never exits. The page keeps the files in the background instead: an fsync of a
// kept file starts that, as the game's waits and its end do.
mergeInto(LibraryManager.library, {
  fd_sync__deps: ["$SYSCALLS", "$FS"],
  fd_sync__sig: "ii",
  fd_sync: function (fd) {
    try {
      var stream = SYSCALLS.getStreamFromFD(fd);
      if (stream.node.mount.type.syncfs) Module.zabrik.persist();
      return 0;
    } catch (e) {
      if (typeof FS == "undefined" || !(e instanceof FS.ErrnoError)) throw e;
      return e.errno;
    }
  },
});

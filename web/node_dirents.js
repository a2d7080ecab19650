// SPDX-License-Identifier: GPL-3.0-or-later
// Folder listings on the host's files: emscripten's own getdents looks every name up as it
// lists it, so a name that another process removes meanwhile ends the whole listing with an
// error, and the names after it are never seen (a busy /tmp loses folders that are there).
// Here such a name is listed with an unknown type, as a native listing has it.
mergeInto(LibraryManager.library, {
  __syscall_getdents64__deps: ['$FS', '$SYSCALLS'],
  __syscall_getdents64: function(fd, dirp, count) {
    try {
      var stream = SYSCALLS.getStreamFromFD(fd);
      if (!stream.getdents) stream.getdents = FS.readdir(stream.path);
      var struct_size = {{{ C_STRUCTS.dirent.__size__ }}};
      var pos = 0;
      var off = FS.llseek(stream, 0, {{{ cDefine('SEEK_CUR') }}});
      var idx = Math.floor(off / struct_size);
      while (idx < stream.getdents.length && pos + struct_size <= count) {
        var id = 1;
        var type = 0;  // DT_UNKNOWN
        var name = stream.getdents[idx];
        if (name === '.' || name === '..') {
          id = stream.node.id;
          type = 4;
        } else {
          try {
            var child = FS.lookupNode(stream.node, name);
            id = child.id;
            type = FS.isChrdev(child.mode) ? 2 : FS.isDir(child.mode) ? 4 : FS.isLink(child.mode) ? 10 : 8;
          } catch (e) {
            if (!(e instanceof FS.ErrnoError)) throw e;
          }
        }
        {{{ makeSetValue('dirp + pos', C_STRUCTS.dirent.d_ino, 'id', 'i64') }}};
        {{{ makeSetValue('dirp + pos', C_STRUCTS.dirent.d_off, '(idx + 1) * struct_size', 'i64') }}};
        {{{ makeSetValue('dirp + pos', C_STRUCTS.dirent.d_reclen, C_STRUCTS.dirent.__size__, 'i16') }}};
        {{{ makeSetValue('dirp + pos', C_STRUCTS.dirent.d_type, 'type', 'i8') }}};
        stringToUTF8(name, dirp + pos + {{{ C_STRUCTS.dirent.d_name }}}, 256);
        pos += struct_size;
        idx += 1;
      }
      FS.llseek(stream, idx * struct_size, {{{ cDefine('SEEK_SET') }}});
      return pos;
    } catch (e) {
      if (typeof FS == 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
      return -e.errno;
    }
  },
});

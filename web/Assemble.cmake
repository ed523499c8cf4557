# Puts the core's script (the module with its worker's part) into a function of the page's
# script, which starts a worker from that function's own text: one file, opened from the disk.
# cmake -DCORE=… -DPAGE=… -DOUT=… -P Assemble.cmake
file(READ ${CORE} core)
file(READ ${PAGE} page)
file(WRITE ${OUT}.part
  "// The core, compiled to WebAssembly; it runs in a worker.\nfunction tamriloCore() {\n"
  "${core}\n}\n${page}")
file(RENAME ${OUT}.part ${OUT})

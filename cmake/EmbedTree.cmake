# Writes a C++ file that carries every listed file (paths relative to ROOT) as bytes inside the
cmake_policy(VERSION 3.25)
# program, through the assembler's .incbin, and a sorted table of them for files::EmbeddedTree.
# Each file's SHA-256 is written beside it so that a changed file changes the source (and the
# compiler cache sees it).
file(STRINGS ${LIST} files)
set(asm "")
set(table "")
set(index 0)
foreach(file IN LISTS files)
  if(file STREQUAL "")
    continue()
  endif()
  file(RELATIVE_PATH rel ${ROOT} ${file})
  file(SHA256 ${file} digest)
  set(sym "tarvik_embed_${NAME}_${index}")
  string(APPEND asm "// ${rel} sha256 ${digest}\nasm(\".section \" TARVIK_EMBED_SECTION \"\\n.balign 16\\n${sym}:\\n.incbin \\\"${file}\\\"\\n${sym}_end:\\n.byte 0\\n\" TARVIK_EMBED_BACK);\n")
  string(APPEND table "  {\"${rel}\", ${sym}, ${sym}_end},\n")
  string(APPEND externs "extern \"C\" const unsigned char ${sym}[], ${sym}_end[];\n")
  math(EXPR index "${index} + 1")
endforeach()
set(content "// Generated at build time: the embedded tree ${NAME}.
#include <span>
#include <vector>

#include \"foundation/files/embedded.h\"

// The data goes in the read-only section, and the assembler goes back to code after it (COFF's
// assembler has no .previous; nothing but code precedes these lines).
#if defined(_WIN32)
#define TARVIK_EMBED_SECTION \".rdata,\\\"dr\\\"\"
#define TARVIK_EMBED_BACK \".text\"
#else
#define TARVIK_EMBED_SECTION \".rodata\"
#define TARVIK_EMBED_BACK \".previous\"
#endif

${asm}
${externs}
namespace {
struct Row {
  const char* path;
  const unsigned char* begin;
  const unsigned char* end;
};
const Row kRows[] = {
${table}  {nullptr, nullptr, nullptr},
};
}  // namespace

namespace tarvik::embedded {
tarvik::files::EmbeddedTree ${NAME}() {
  static const std::vector<tarvik::files::EmbeddedFile> files = [] {
    std::vector<tarvik::files::EmbeddedFile> out;
    for (const Row* row = kRows; row->path != nullptr; ++row) {
      out.push_back({row->path, {reinterpret_cast<const std::byte*>(row->begin),
                                 static_cast<size_t>(row->end - row->begin)}});
    }
    return out;
  }();
  return tarvik::files::EmbeddedTree(files);
}
}  // namespace tarvik::embedded
")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE ${OUT} "${content}")

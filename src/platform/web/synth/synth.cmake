# The page's sound synthesis in a worker of its own (quillow-synth.js, with its WebAssembly inside
# it), so the clips are made beside the game instead of between its frames.
add_executable(quillow_synth src/platform/web/synth/SynthWorker.cpp
               src/platform/audio/SoundSynth.cpp)
target_include_directories(quillow_synth PRIVATE src)
target_compile_options(quillow_synth PRIVATE ${QUILLOW_WARNINGS})
set_target_properties(quillow_synth PROPERTIES OUTPUT_NAME quillow-synth SUFFIX ".js"
                      RUNTIME_OUTPUT_DIRECTORY "${QUILLOW_SITE}")
target_link_options(quillow_synth PRIVATE
  ${QUILLOW_WEB_FLAGS}
  -sENVIRONMENT=worker
  -sSINGLE_FILE=1
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432
  -sDISABLE_EXCEPTION_CATCHING=0)
add_dependencies(quillow_site quillow_synth)

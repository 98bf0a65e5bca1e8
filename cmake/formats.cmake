# tokivu_formats: the files the clock reads from outside - its settings
# (INI text and numbers) and the user's alarm sound (WAVE) - and the bounded
# file reader under both. Plain C++ without Qt, so that the fuzz build
# (fuzz/CMakeLists.txt) compiles the very same library with clang and its
# sanitizers. The sources stay beside the code that uses them.
set(TOKIVU_FORMATS_ROOT "${CMAKE_CURRENT_LIST_DIR}/..")
add_library(tokivu_formats STATIC
  ${TOKIVU_FORMATS_ROOT}/media/regular_file.cpp
  ${TOKIVU_FORMATS_ROOT}/media/wave_file.cpp
  ${TOKIVU_FORMATS_ROOT}/media/pcm_samples.cpp
  ${TOKIVU_FORMATS_ROOT}/app/ini_number.cpp
  ${TOKIVU_FORMATS_ROOT}/app/ini_file.cpp
  ${TOKIVU_FORMATS_ROOT}/app/settings_file.cpp
  ${TOKIVU_FORMATS_ROOT}/app/window_placement.cpp
)
target_include_directories(tokivu_formats PUBLIC ${TOKIVU_FORMATS_ROOT})
target_compile_features(tokivu_formats PUBLIC cxx_std_20)

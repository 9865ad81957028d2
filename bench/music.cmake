kelplay_bench(music_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/music_bench.cpp
  DEPS music)

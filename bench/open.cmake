kelplay_bench(open_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/open_bench.cpp
  DEPS kelplay_app testkit testkit_classic testkit_kelmo testkit_music)

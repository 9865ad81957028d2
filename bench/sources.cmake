kelplay_bench(sources_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sources_bench.cpp
  DEPS kelplay_app testkit)
